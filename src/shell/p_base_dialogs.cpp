// The scene base's small dialogs: tips, not enough stars, a new friend and the
// information dialog with its links.
#include "data/common_sound.h"
#include "data/common_template.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/message_template.h"
#include "data/store_settings.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/progress_timer.h"
#include "engine/scene.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils.h"
#include "shell/loading.h"
#include "shell/p_base.h"
#include "shell/room_rules.h"

#include <string>

namespace {

// Builds the small modal dialogs and wires their buttons. The tips dialogs come from MUtils
// helpers; the others load a layout, centre it, wrap it in an HNModalDialog and show it, giving up
// early if either cannot be created. A click handler receives just the clicked node: dialogOf
// climbs from it to its dialog, and keyOf gives the key that picks the branch. Handlers are made
// before their dialog exists, so they look it up at click time instead of capturing it.
constexpr const char* kTag = "KVUtils";
constexpr float kNewFriendSeconds = 3.0f;
// The maker's social page, a setting of the build (one address may be given
// for a language).
constexpr const char* kSocialPageSetting = "Google:SOCIAL_PAGE_URL";

// The layout key of a node of a dialog's content, or its engine name.
std::string keyOf(HNModalDialog* dialog, eng::Node* node) {
    // A null dialog, content that is not a KVLayerJson and a node without a layout key all fall
    // through to the engine name. A null node without a key gives an empty string, which matches
    // no branch in the handlers.
    if (dialog)
        if (auto* layout = dynamic_cast<KVLayerJson*>(dialog->getContentNode())) {
            std::string key = layout->getSubKeyByNode(node);
            if (!key.empty()) return key;
        }
    return node ? node->name() : std::string();
}

KVLayerJson* layoutOf(HNModalDialog* dialog) {
    return dialog ? dynamic_cast<KVLayerJson*>(dialog->getContentNode()) : nullptr;
}

std::string commonValue(const char* key) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    return row ? row->value : std::string();
}

} // namespace

// Starts at the node itself and climbs through the parents, so the nearest enclosing dialog wins.
// A null node, or one outside a dialog, gives null, which callers check before closing.
HNModalDialog* PBase::dialogOf(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->parent())
        if (auto* dialog = dynamic_cast<HNModalDialog*>(n)) return dialog;
    return nullptr;
}

void PBase::showMessage(eng::Label* label, const std::string& key) {
    if (!label) return;
    label->setString(MessageTemplate::text(key));
    MUtils::changeToOwnerFont(label);
}

HNModalDialog* PBase::showTips002(const std::string& key) {
    HNModalDialog* dialog = MUtils::showDialogOneButton(
        this, kTipsOneButtonFile, "ok",
        [](eng::Node* node, KVTouchEvent*) {
            Common::sound.play("Common:close");
            if (HNModalDialog* d = dialogOf(node)) d->close(-1);
        },
        0);
    if (KVLayerJson* layout = layoutOf(dialog)) showMessage(layout->getSubLabel("Text"), key);
    return dialog;
}

HNModalDialog* PBase::showCharmsNotEnough() {
    return showTips002("tips:boyfriend");
}

HNModalDialog* PBase::showTips001(const std::string& key, std::function<void()> onGo) {
    // onGo is moved into the handler because the click comes after this method has returned. It
    // may be empty: then "go" plays its sound and does nothing more.
    auto handler = [onGo = std::move(onGo)](eng::Node* node, KVTouchEvent*) {
        HNModalDialog* dialog = dialogOf(node);
        if (keyOf(dialog, node) == "go") {
            // The dialog stays: what "go" leads to decides.
            Common::sound.play("Common:button02");
            if (onGo) onGo();
            return;
        }
        // Reached for any key but "go". A caller that wants the dialog gone after "go" has to
        // close it itself or leave the scene.
        Common::sound.play("Common:close");
        if (dialog) dialog->close(-1);
    };
    HNModalDialog* dialog =
        MUtils::showDialogTwoButton(this, kTipsTwoButtonFile, "no", "go", handler, 0);
    if (KVLayerJson* layout = layoutOf(dialog)) showMessage(layout->getSubLabel("Text"), key);
    return dialog;
}

HNModalDialog* PBase::showTips003(const std::string& key, const std::string& imageFile,
                                  std::function<void()> onGo) {
    auto handler = [onGo = std::move(onGo)](eng::Node* node, KVTouchEvent*) {
        HNModalDialog* dialog = dialogOf(node);
        if (keyOf(dialog, node) == "go") {
            Common::sound.play("Common:button02");
            if (onGo) onGo();
            return;
        }
        Common::sound.play("Common:close");
        if (dialog) dialog->close(-1);
    };
    HNModalDialog* dialog =
        MUtils::showDialogTwoButton(this, kTipsImageFile, "no", "go", handler, 0);
    KVLayerJson* layout = layoutOf(dialog);
    if (!layout) return dialog;
    showMessage(layout->getSubLabel("Text"), key);
    if (KVSprite* image = layout->getSubSprite("image")) image->loadSpriteTexture(imageFile, false);
    // The dialog keeps this callback for later, so it holds the layout weakly and does nothing if
    // the layout is gone by then.
    eng::WeakPtr<KVLayerJson> layoutRef(layout);
    dialog->setOnDialogShown([layoutRef](HNModalDialog*) {
        if (KVLayerJson* l = layoutRef.get()) l->playAllAnimation(true, false);
    });
    return dialog;
}

HNModalDialog* PBase::showStarsNotEnough() {
    Common::sound.play("Common:popup");
    KVLayerJson* layout = KVLayerJson::create(kStarsNotEnoughFile);
    if (!layout) return nullptr;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(winSize_.width / 2, winSize_.height / 2);

    const std::vector<GameNumber> rooms = RoomRules::suggestedRooms(getGameNumber());
    // randomInt(n) yields 0 to n - 1, so with three rooms the index is 0, 1 or 2; the list must
    // hold at least one room. The one draw feeds both the message and the "ok" button, so text and
    // destination agree.
    const GameNumber room = rooms[KVUtils::randomInt(static_cast<int>(rooms.size()))];
    showMessage(layout->getSubLabel("tipsText"), RoomRules::suggestionMessageKey(room));
    if (eng::ProgressTimer* bar = MUtils::createProgressBar(layout, "progressstar003", "LR"))
        bar->setPercentage(static_cast<float>(MUtils::s_galaStars));

    // room is captured by value because the handler outlives this call. "ok" leaves the dialog
    // open and hands over to Loading; any other key closes it.
    auto handler = [room](eng::Node* node, KVTouchEvent*) {
        HNModalDialog* dialog = dialogOf(node);
        if (keyOf(dialog, node) == "ok") {
            Common::sound.play("Common:button02");
            Loading::gotoScene(room, nullptr);
            return;
        }
        Common::sound.play("Common:close");
        if (dialog) dialog->close(-1);
    };
    if (KVBase* close = layout->getSubBase("close")) {
        close->nodeInstance()->setTag(HNToolbar::kTagBack);
        close->setOnClick(handler);
    }
    if (KVBase* ok = layout->getSubBase("ok")) ok->setOnClick(handler);

    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    addChild(dialog, kDialogZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
    return dialog;
}

HNModalDialog* PBase::showGotFriend(int level) {
    Common::sound.play("Cloth:005");
    KVLayerJson* layout = KVLayerJson::create(kNewFriendFile);
    if (!layout) return nullptr;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(winSize_.width / 2, winSize_.height / 2);

    if (KVSprite* friendPic = layout->getSubSprite("no1")) {
        friendPic->loadSpriteTexture(
            MUtils::newImageFilePath(friendPic->getSpriteFileName(), std::to_string(level)), false);
        friendPic->setTag(HNToolbar::kTagBack);
        friendPic->noClickMoveEffect();
        friendPic->setOnClick([](eng::Node* node, KVTouchEvent*) {
            Common::sound.play("Common:close");
            if (HNModalDialog* d = dialogOf(node)) d->close(-1);
        });
    }
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    addChild(dialog, kNewFriendZOrder);
    dialog->setOnDialogShown(
        [](HNModalDialog* d) { d->runActionDelay(kNewFriendSeconds, [d] { d->close(-1); }); });
    // Levels outside 2 to 4 report no event but still show the dialog. A jump from level 1 to 3
    // reports just the last one, since addLove passes the new level alone.
    switch (level) {
    case 2:
        KVUtils::umengEvent0("lvtwo");
        break;
    case 3:
        KVUtils::umengEvent0("lvthreee");
        break;
    case 4:
        KVUtils::umengEvent0("lvfour");
        break;
    default:
        break;
    }
    dialog->show(HNModalDialogAnimationTypeBounce);
    return dialog;
}

void PBase::showInfoDialog() {
    Common::sound.play("Common:popup");
    KVLayerJson* layout = KVLayerJson::create(kInfoFile);
    if (!layout) return;
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    layout->setPosition(winSize_.width / 2, winSize_.height / 2);

    eng::Node* limit = layout->getSubLayer("text_limited");
    const eng::Size box = limit ? limit->contentSize() : eng::Size{};
    // The node serves here purely as a measure for the link texts. A zero width or height would
    // leave no room to fit a text into, so the limit is dropped and the texts keep their size.
    if (limit && (box.width <= 0 || box.height <= 0)) {
        ENG_WARN(kTag, "%s: %s", "showInfoDialog",
                 "\"text_limited\" has no size; texts not fitted");
        limit = nullptr;
    }
    // One handler serves all four buttons and tells them apart by layout key, so renaming a node
    // in the layout would cut it off from its action. The three links leave the dialog open.
    auto handler = [](eng::Node* node, KVTouchEvent*) {
        HNModalDialog* dialog = dialogOf(node);
        const std::string key = keyOf(dialog, node);
        if (key == "close") {
            Common::sound.play("Common:close");
            if (dialog) dialog->close(-1);
        } else if (key == "like_us") {
            Common::sound.play("Common:button");
            const std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
            if (const std::string* url = StoreSettings::build().find(kSocialPageSetting, language))
                KVUtils::openURL(*url);
        } else if (key == "contact_us") {
            Common::sound.play("Common:button");
            KVUtils::callaction_void(KVUtils::kActionSendEMail,
                                     commonValue("Google:EMAIL_FEEDBACK") +
                                         KVUtils::getFeedbackMailExtra());
        } else if (key == "rate_us") {
            Common::sound.play("Common:button");
            KVUtils::callRating(true, "", "", commonValue("Google:THIS_APP_STORE_URL"), true);
        }
    };
    // Each name does double duty as layout key and message key, so "like_us" takes its text from
    // "info:like_us". The click is set before the label is looked up, so a link without a "text"
    // label still works.
    for (const char* name : {"contact_us", "like_us", "rate_us"}) {
        KVBase* link = layout->getSubBase(name);
        if (!link) continue;
        link->setOnClick(handler);
        auto* text = link->nodeInstance()->childByName<eng::Label>("text");
        if (!text) continue;
        text->setString(MessageTemplate::text(std::string("info:") + name));
        // Fitting comes last, since both the text and the font change the size being measured, and
        // it uses the label that changeToOwnerFont hands back.
        eng::Label* shown = MUtils::changeToOwnerFont(text);
        // Scaled down in one step to fit the box, never up.
        if (limit) MUtils::setLabelLimit(shown, box.width, box.height);
    }
    if (KVBase* close = layout->getSubBase("close")) {
        close->nodeInstance()->setTag(HNToolbar::kTagBack);
        close->setOnClick(handler);
    }
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return;
    // The dialog goes on the running scene rather than on this node, so its z-order is weighed
    // against the scene's own children. Without a running scene this node takes it.
    eng::Scene* scene = eng::Director::instance().runningScene();
    eng::Node* parent = scene ? static_cast<eng::Node*>(scene) : this;
    parent->addChild(dialog, kDialogZOrder);
    dialog->show(HNModalDialogAnimationTypeBounce);
}
