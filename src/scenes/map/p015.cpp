// The map: set-up, the rooms, the top bar and the letters.
#include "scenes/map/p015.h"

#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/scene_particles.h"
#include "shell/screen_scale.h"

#include <cmath>

// Outlives the map: onRoomClick stores the scroll's position here on leaving and initAllRooms
// restores it on the next visit.
float g_lastMapPosX = 0;
// Cleared in startGame and not in init, so initAllRooms still finds it true on the first visit.
bool P015::s_isFirstRun = true;
// Decides whether a new letter opens by itself, once in a run of the process. Whether the letter
// may be closed is a separate question, which showLetter puts to MUtils::isFirstTips.
bool P015::s_isFirstLetter = true;
int P015::s_lastBlogComment = -1;
PLoader P015::s_loader(kGameMap, &P015::createSceneNode, &P015::asyncLoadSceneResource);

namespace {

constexpr int kFirstLetterTips = 1;
// Shared by the letter and the phone, so that one makes room in the time the other takes to
// arrive.
constexpr float kSlide = 0.2f;

// Whether the text ends in three digits.
bool endsInNumber(const std::string& name) {
    // Needed before the subtraction below: size() is unsigned, so a shorter name would wrap round
    // to a huge start index.
    if (name.size() < 3) return false;
    for (size_t i = name.size() - 3; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

} // namespace

eng::Node* P015::createSceneNode(void* param) {
    return createRoom<P015>(param);
}

void P015::asyncLoadSceneResource() {
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

// "room009" gives 9, while "room9" or "sky" gives 0, which onRoomClick takes as no room. The check
// for digits also keeps std::stoi from throwing.
int P015::roomNumber(const std::string& name) {
    if (!endsInNumber(name)) return 0;
    return std::stoi(name.substr(name.size() - 3));
}

KVLayerJson* P015::centredLayout(const std::string& file) {
    KVLayerJson* layout = KVLayerJson::create(file);
    if (!layout) return nullptr;
    const eng::Size win = eng::Director::instance().winSize();
    // The anchor has to count for the position, or the middle of the window would not become the
    // middle of the layout. In a window of 1136 by 640 the layout's centre lands on (568, 320).
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(win.width / 2, win.height / 2);
    return layout;
}

bool P015::init() {
    if (!PBase::init()) return false;
    setName(getGameName());
    // Armed for each new map and used up by checkCharmsUp, so the greeting is heard at most once a
    // visit.
    greetingPending_ = true;
    // The layout comes first, because the rooms and the bar are looked up in it.
    initSceneJson(kLayoutFile);
    initAllRooms();
    initButtons();
    initLove();
    return true;
}

KVScrollLayer* P015::getScroll() const {
    KVLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubScrollLayer("scroll") : nullptr;
}

KVLayer* P015::getRoomLayer() const {
    KVLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubLayer("layer") : nullptr;
}

// Looks at the room's direct children and no deeper; a null room gives an empty list.
std::vector<KVSprite*> P015::roomSprites(eng::Node* room) {
    std::vector<KVSprite*> sprites;
    if (room)
        for (const auto& child : room->children())
            if (auto* sprite = dynamic_cast<KVSprite*>(child.get())) sprites.push_back(sprite);
    return sprites;
}

// Returns the first skeleton whose name begins with "ani_"; other skeletons in the room are passed
// over.
KVSkeletonAnimation* P015::roomSkeleton(eng::Node* room) {
    if (!room) return nullptr;
    for (const auto& child : room->children())
        if (auto* skeleton = dynamic_cast<KVSkeletonAnimation*>(child.get()))
            if (child->name().starts_with("ani_")) return skeleton;
    return nullptr;
}

void P015::initAllRooms() {
    KVScrollLayer* scroll = getScroll();
    KVLayer* rooms = getRoomLayer();
    if (!scroll || !rooms) return;
    // The school fills the visible height; the scroll runs over its scaled width.
    rooms->setScale(TO_SCALE_HEIGHT);
    // Scaling a node leaves its contentSize as it was, so the width is multiplied here: 3000 at a
    // scale of 1.2 makes 3600 to scroll over. Without it the scroll would work with the unscaled
    // width.
    scroll->setScrollContentLength(rooms->contentSize().width * TO_SCALE_HEIGHT);
    scroll->setLimitScroll(true, 0, 0);
    scroll->setFirstPageLoaded(true);
    // The first map of the process shows the far end of the school, then
    // glides back (startGame); later visits open where the player left it.
    if (s_isFirstRun)
        scroll->setPosition(scroll->getLastPagePosition());
    else
        scroll->setPosition(g_lastMapPosX, 0);

    // The rooms' callbacks keep this reference, and being weak it does not hold the scroll alive.
    eng::WeakPtr<KVScrollLayer> weakScroll(scroll);
    for (const auto& child : rooms->children()) {
        auto* room = dynamic_cast<KVLayer*>(child.get());
        if (!room) continue;
        // A skeleton stands for the room's pictures (still its touch area).
        if (roomSkeleton(room))
            for (KVSprite* sprite : roomSprites(room))
                sprite->setVisible(false);
        room->noClickMoveEffect();
        // The touch is passed on as well, so that a drag beginning on a room can still move the
        // map.
        room->setTouchSwallowsTouches(false);
        room->setOnTouchAble([weakScroll](eng::Node* node, KVTouchEvent* event) {
            KVScrollLayer* s = weakScroll.get();
            // Shutting the scroll therefore shuts every room, which startGame relies on during the
            // glide and onRoomClick once a room is chosen.
            if (!s || !s->isEnabled()) return false;
            // A hit on one of the pictures is enough. The room's rectangle does not count, so a
            // touch beside the pictures is refused, and a room without sprites takes none.
            for (KVSprite* sprite : roomSprites(node))
                if (MUtils::isTouchInPixel(sprite, event)) return true;
            return false;
        });
        room->setOnClick(
            [this](eng::Node* node, KVTouchEvent* event) { onRoomClick(node, event); });
        const std::string& name = room->name();
        if (name.ends_with("009")) {
            initPosters(room);
            // Relative particles travel with the node that carries them, so the sparkles stay at
            // their room while the map scrolls.
            if (auto* sparkles = dynamic_cast<eng::ParticleSystem*>(
                    KVUtils::findChildByNameStartWith(room, "particle")))
                sparkles->setPositionType(eng::ParticleSystem::PositionType::Relative);
        } else if (name.ends_with("011")) {
            if (auto* sparkles = dynamic_cast<eng::ParticleSystem*>(
                    KVUtils::findChildByNameStartWith(room, "Particle")))
                sparkles->setPositionType(eng::ParticleSystem::PositionType::Relative);
        }
    }
    KVLayerJson* layout = getSceneLayout();
    // Looks for "pbg001" to "pbg004"; a missing one is passed over.
    for (int n = 1; n <= 4; ++n)
        if (eng::ParticleSystem* sparkles =
                layout->getSubParticle(KVUtils::stringAddInt("pbg", n, 3)))
            sparkles->setPositionType(eng::ParticleSystem::PositionType::Relative);
}

void P015::initPosters(KVLayer* room) {
    // The last two posters the photo studio saved, fitted into their frames.
    for (int n = 1; n <= 2; ++n) {
        eng::Node* frame = room->childByName(KVUtils::stringAddInt("poster", n, 3));
        if (!frame) continue;
        const std::string file =
            KVUtils::pathInTemporaryFolder(KVUtils::stringAddInt("GalaNightposter", n, 2) + ".png");
        // A poster not saved yet is an ordinary case and leaves its frame as the layout drew it.
        if (file.empty() || !KVUtils::fileExists(file)) continue;
        KVSprite* poster = KVSprite::create(file);
        if (!poster) continue;
        const eng::Size area = frame->contentSize();
        const eng::Size picture = poster->contentSize();
        // Guards the divisions below against an empty picture.
        if (picture.width <= 0 || picture.height <= 0) continue;
        // The smaller ratio keeps the whole poster inside the frame: a 400 by 400 picture in a 200
        // by 300 frame has ratios 0.5 and 0.75, so it is shown at 200 by 200.
        poster->setScale(std::min(area.width / picture.width, area.height / picture.height));
        poster->setAnchorPoint({0.5f, 0.5f});
        poster->setPosition(area.width / 2, area.height / 2);
        frame->addChild(poster, 100, "poster");
    }
}

void P015::initButtons() {
    // From here on the buttons and labels are looked up in the returned bar, not in the scene's
    // layout.
    KVLayerJson* bar = moveBarToUILayer("ui001");
    if (!bar) return;
    topBar_ = bar;
    if (eng::ProgressTimer* charm = MUtils::createProgressBar(bar, "starProgress", "O")) {
        // Rounded down, so the bar does not look full too early: 99.8 is shown as 99.
        charm->setPercentage(std::floor(MUtils::getCharmProgress()));
        charmBar_ = charm;
    }
    if (KVSprite* star = bar->getSubSprite("star")) {
        star->noClickMoveEffect();
        star->setOnClick([this](eng::Node*, KVTouchEvent*) { showTips002("tips:love"); });
    }
    if (eng::Label* level = bar->getSubLabel("text_lv")) {
        level->setString(std::to_string(MUtils::s_galaCharmsLevel));
        levelLabel_ = level;
    }
    // Takes a null button without complaint, so a bar that lacks one of the three still gets the
    // others wired.
    const auto wire = [](KVButton* button, KVTouchCallback onClick) {
        if (!button) return;
        button->setClickAniType(KVButton::ClickAniType::Press);
        button->noClickMoveEffect();
        button->setOnClick(std::move(onClick));
    };
    fans_ = bar->getSubButton("fans");
    phone_ = bar->getSubButton("phone");
    letter_ = bar->getSubButton("letter");
    wire(fans_.get(), [this](eng::Node* n, KVTouchEvent* e) { onFansClick(n, e); });
    wire(phone_.get(), [this](eng::Node* n, KVTouchEvent* e) { onPhoneClick(n, e); });
    wire(letter_.get(), [this](eng::Node* n, KVTouchEvent* e) { onLetterClick(n, e); });
    if (KVButton* phone = phone_.get()) {
        phone->saveCurrentPosition();
        // Must be stored before the letter's block below, which moves the phone; putPhoneBack
        // would otherwise return it to the letter's place.
        phonePosition_ = phone->position();
    }
    if (KVButton* letter = letter_.get()) {
        letter->saveCurrentPosition();
        letterPosition_ = letter->position();
        // Stays hidden until receiveLetter shows it or the closing of the letter's dialog brings
        // it back.
        letter->setVisible(false);
        // The phone sits in the letter's place while there is no letter.
        if (KVButton* phone = phone_.get()) phone->setPosition(letterPosition_);
    }
}

// Takes one of three ways: the first visit glides over the school and then checks the charms, a
// return with a parameter after a rise in rank opens the ranking, and other visits check the
// charms at once.
void P015::startGame() {
    if (s_isFirstRun) {
        s_isFirstRun = false;
        KVScrollLayer* scroll = getScroll();
        // With no scroll there is no glide whose end could call checkCharmsUp, so it is called
        // directly.
        if (!scroll) {
            checkCharmsUp();
        } else {
            // The far end of the school, then a glide to its beginning.
            scroll->setEnabled(false, true);
            // The glide takes 0.5 + 1 + 0.5 = 2 seconds in all, and the rooms take no touch until
            // its end.
            eng::WeakPtr<KVScrollLayer> weak(scroll);
            scroll->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.5f),
                eng::EaseAction::create(eng::MoveTo::create(1.0f, scroll->getFirstPagePosition()),
                                        eng::Easing::SineInOut),
                eng::DelayTime::create(0.5f), eng::CallFunc::create([this, weak] {
                    // Runs before the scroll opens, so a first letter is already up when the map
                    // begins to take touches.
                    checkCharmsUp();
                    if (KVScrollLayer* s = weak.get()) s->setEnabled(true, true);
                })));
        }
    } else if (getSceneParam() && MUtils::s_bIsRankUp) {
        showRankList();
    } else {
        checkCharmsUp();
    }
    Common::sound.play("Map:002", 5, 2, true, nullptr, 1);
}

void P015::checkCharmsUp() {
    if (MUtils::s_lastGetCharms >= 1) {
        addLove(MUtils::s_lastGetCharms, true);
        // Emptied once handed to addLove, or the next check would add the same charms again.
        MUtils::s_lastGetCharms = 0;
        // The letter waits 1.5 seconds, leaving the gain of charms on the screen by itself first.
        runActionDelay(1.5f, [this] { receiveLetter(); });
    } else {
        receiveLetter();
    }
    // While "Match:003" is still sounding the greeting stays pending, and a later check on the
    // same map can play it.
    if (greetingPending_ && !Common::sound.isPlaying("Match:003")) {
        greetingPending_ = false;
        Common::sound.play("Map:001");
    }
}

void P015::putPhoneBack(float duration) {
    KVButton* phone = phone_.get();
    if (!phone) return;
    // A slide still under way would otherwise go on moving the phone after it has been placed.
    phone->stopAllActions();
    if (duration > 0)
        phone->runAction(eng::MoveTo::create(duration, phonePosition_));
    else
        phone->setPosition(phonePosition_);
}

void P015::receiveLetter() {
    KVButton* letter = letter_.get();
    if (!MUtils::s_currentTask.empty()) {
        // A task that is still open is no news, so the letter and the phone take their places
        // without a slide or a sound.
        if (letter) letter->setVisible(true);
        putPhoneBack(0);
    } else {
        // A new task, never the one just done.
        const int n = MUtils::randomIntExcept(kTaskCount, MUtils::s_lastTask - 1, -1) + 1;
        // Tasks count from 1 but are drawn from 0. After task 3 the draw leaves out 2, and a draw
        // of 4 makes n = 5 and the task "005".
        MUtils::s_currentTask = KVUtils::stringAddInt("", n, 3);
        MUtils::s_lastTask = n;
        if (s_isFirstLetter) {
            // This letter opens by itself. Its button stays hidden and the phone stays in its
            // place until the dialog is closed, whose handler puts both where they belong.
            s_isFirstLetter = false;
            showLetter();
        } else if (letter) {
            // Starts 200 to the right of its place and slides in while the phone moves aside.
            letter->setPosition(letterPosition_ + eng::Vec2{200, 0});
            letter->setVisible(true);
            letter->runAction(eng::MoveTo::create(kSlide, letterPosition_));
            Common::sound.play("Common:messages_01");
            putPhoneBack(kSlide);
        }
    }
    if (!letter) return;
    letter->setNormalAniType(KVButton::NormalAniType::Breathe);
    // A glowing letter: the stage can be afforded.
    if (MUtils::s_galaStars >= MUtils::kMaxStars) addLetterGlow();
}

void P015::addLetterGlow() {
    KVButton* letter = letter_.get();
    // Once: every return to the letter (the ranking's close too) comes here.
    if (!letter || letter->childByName(kLetterGlowName)) return;
    eng::Node* glow = eng::Node::create();
    if (!glow) return;
    // The sparks hang on a node of their own, so that the path can move them without moving the
    // button. The name is what the check above finds on the next call.
    letter->addChild(glow, 1, kLetterGlowName);
    if (eng::ParticleSystem* sparks = eng::ParticleSystem::create(kLetterGlowFile))
        glow->addChild(sparks);
    eng::RefVector<eng::Sequence> paths =
        KVUtils::readBezierActionPlist(kLetterPathFile, 0.3f, true);
    // The first path of the file is followed over and over; with no path the sparks stay where the
    // node was put.
    if (!paths.empty()) glow->runAction(eng::RepeatForever::create(paths.front().get()));
}

void P015::onLetterClick(eng::Node* node, KVTouchEvent* event) {
    (void)event;
    if (KVButton* letter = dynamic_cast<KVButton*>(node)) {
        // Keeps a second tap during the fade from opening a second letter. The dialog's close
        // handler enables the button again.
        letter->setEnabled(false);
        letter->runActionFadeOut(kSlide);
    }
    showLetter();
}

HNModalDialog* P015::showLetter() {
    Common::sound.play("Common:messages_02");
    KVLayerJson* layout = centredLayout(kLetterFile);
    if (!layout) return nullptr;
    if (eng::Label* topic = layout->getSubLabel("topic")) {
        topic->setString(MessageTemplate::text("task:" + MUtils::getCurrentTaskName()));
        MUtils::setLabelLimit(topic, kLabelLimit, 0);
    }
    if (eng::Label* text = layout->getSubLabel("text")) {
        text->setString(MessageTemplate::text("tips:letter"));
        MUtils::setLabelLimit(text, kLabelLimit, 0);
    }
    // The first letter ever can only be followed.
    const bool firstEver = MUtils::isFirstTips(kFirstLetterTips);
    KVBase* close = layout->getSubBase("close");
    if (close) {
        // A close button that is hidden here also gets no click handler below, which leaves "go"
        // as the way on.
        close->nodeInstance()->setVisible(!firstEver);
        if (!firstEver) close->nodeInstance()->setTag(HNToolbar::kTagBack);
    }
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    // The escape key has to be shut off as well, or it would get round the hidden close button.
    if (firstEver) dialog->setKeyEscapeClose(false);
    // The close button sits inside the dialog, so a counting reference in its callback would keep
    // the dialog alive through itself.
    eng::WeakPtr<HNModalDialog> weakDialog(dialog);
    if (close && !firstEver)
        close->setOnClick([this, weakDialog](eng::Node*, KVTouchEvent*) {
            Common::sound.play("Common:close");
            if (HNModalDialog* d = weakDialog.get()) d->close(-1);
            // Undoes what onLetterClick did: the fade-out may still be running, so the actions are
            // stopped before the button is placed, shown, enabled and faded in. After a letter
            // that opened by itself this is the button's first appearance.
            if (KVButton* letter = letter_.get()) {
                letter->stopAllActions();
                letter->setPosition(letterPosition_);
                letter->setVisible(true);
                letter->setEnabled(true);
                letter->runActionFadeIn(kSlide);
            }
            // Needed after a letter that opened by itself, when the phone is still in the letter's
            // place.
            putPhoneBack(kSlide);
        });
    if (KVBase* go = layout->getSubBase("go"))
        go->setOnClick([go](eng::Node*, KVTouchEvent*) {
            // One change of scene, however fast the taps.
            go->setEnabled(false);
            // Cleared when the letter is followed and not when it is shown, so until then it keeps
            // coming without a way to close it.
            if (MUtils::isFirstTips(kFirstLetterTips))
                MUtils::setFirstTips(kFirstLetterTips, false);
            Common::sound.play("Common:button02");
            Loading::gotoScene(kGameDoorway, nullptr);
        });
    addChild(dialog, kLetterZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
    return dialog;
}

void P015::onRoomClick(eng::Node* room, KVTouchEvent* event) {
    (void)event;
    Common::sound.play("Common:014");
    if (!room) return;
    const int number = roomNumber(room->name());
    // A name without a room number ends here, before the scroll is shut, so the map stays usable.
    if (number == 0) return;
    KVScrollLayer* scroll = getScroll();
    // Stored now, since the scroll goes away with the map.
    if (scroll) g_lastMapPosX = scroll->positionX();
    SceneParticles::playCentred("particles/p005.plist", room, 100);
    if (KVSkeletonAnimation* skeleton = roomSkeleton(room)) {
        // The action plays once and the looping idle follows from the queue.
        skeleton->playAnimation("aniAction", false);
        skeleton->addAnimation("aniIdle", true);
    }
    // One room: nothing else is taken until the scene changes.
    if (scroll) scroll->setEnabled(false, true);
    // Half a second lets the sparkle and the action be seen before the scene changes. The number
    // is captured by value, so the callback does not need the room's node.
    runActionDelay(0.5f,
                   [number] { Loading::gotoScene(static_cast<GameNumber>(number), nullptr); });
}

void P015::onFansClick(eng::Node* node, KVTouchEvent* event) {
    (void)node;
    (void)event;
    showRankList();
}

void P015::onPhoneClick(eng::Node* node, KVTouchEvent* event) {
    (void)event;
    if (KVButton* phone = dynamic_cast<KVButton*>(node)) {
        // Disabled for the fade, like the letter, so that quick taps open the blog once.
        phone->setEnabled(false);
        phone->runActionFadeOut(kSlide);
    }
    Common::sound.play("Common:messages_02");
    showBlog();
}
