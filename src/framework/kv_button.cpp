/*
 * Puts a title label and a set of tagged engine actions on top of an image view. When the entering
 * transition ends, the scale is saved and the idle loop starts; the scale animations multiply that
 * saved value, so repeated ones do not add up. Touches and clicks arrive through the doEvent
 * overrides, which start or stop actions and pass the event on to KVSpriteImageView, except for a
 * click dropped during a bounce. The click bounce and the bounce at touch end restart the idle
 * loop as their last step. For the Press type, pressed_ carries the state from one touch override
 * to the next.
 */
#include "framework/kv_button.h"

#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/action_interval.h"
#include "engine/label.h"
#include "platform/kv_utils_sound.h"

// The member initialisers read these defaults when a button is constructed, so a change reaches
// only buttons made after it.
KVButton::ClickAniType KVButton::s_defaultClickAniType = KVButton::ClickAniType::None;
KVButton::NormalAniType KVButton::s_defaultNormalAniType = KVButton::NormalAniType::None;
std::string KVButton::s_defaultClickSoundName;

namespace {

// A sequence of uniform scale-tos, one per (factor, seconds) pair, relative to s.
eng::Sequence* scaleSteps(float s, std::initializer_list<std::pair<float, float>> steps,
                          eng::FiniteTimeAction* last = nullptr) {
    // Each factor multiplies s, not the scale the step before reached: with s = 2, factors 1.2 and
    // 1 go to 2.4 and back to 2. The optional last action runs after the final step.
    std::vector<eng::FiniteTimeAction*> actions;
    for (const auto& [factor, seconds] : steps)
        actions.push_back(eng::ScaleTo::create(seconds, s * factor));
    if (last) actions.push_back(last);
    return eng::Sequence::create(actions);
}

} // namespace

KVButton* KVButton::create() {
    return eng::createNode<KVButton>();
}

KVButton* KVButton::create(const std::string& fileName) {
    return eng::createAutoreleased(new KVButton,
                                   [&](KVButton* b) { return b->initWithFile(fileName, true); });
}

bool KVButton::init() {
    if (!KVSpriteImageView::init()) return false;
    keepContentSize(true);
    return true;
}

// --- title -----------------------------------------------------------------------

void KVButton::centreTitle() {
    // Size changes can come before there is a title. Once there is one, a button of 100 by 40 puts
    // its centre at 50, 20.
    if (!title_) return;
    title_->setAnchorPoint({0.5f, 0.5f});
    title_->setPosition({contentSize().width / 2, contentSize().height / 2});
}

// Makes the label on first need and keeps it hidden, so font and colour can be set before any
// text. setTitle with a text then shows it.
eng::Label* KVButton::ensureTitle() {
    if (!title_) {
        title_ = eng::Label::create();
        title_->setVisible(false);
        getProtectedNode()->addChild(title_.get(), 1);
        centreTitle();
    }
    return title_.get();
}

void KVButton::setTitle(const std::string& text) {
    eng::Label* label = ensureTitle();
    label->setString(text);
    label->setVisible(!text.empty());
}

void KVButton::setTitle(const std::string& text, const std::string& fontFile, float fontSize,
                        const eng::Color3B& color) {
    // Any label counts, even the hidden one that ensureTitle made for a font or colour setter; the
    // text given here is then ignored.
    if (title_) return;
    title_ = eng::Label::createWithTTF(eng::TTFConfig(fontFile, fontSize), text);
    // A failed creation leaves title_ null, so a later call can try again.
    if (!title_) return;
    title_->setTextColor(eng::Color4B(color, 255));
    getProtectedNode()->addChild(title_.get(), 1);
    centreTitle();
}

void KVButton::setTitleSystemFont(const std::string& text, const std::string& fontName,
                                  float fontSize, const eng::Color3B& color) {
    // The same rule as for the TrueType title: an existing label wins and this call changes
    // nothing.
    if (title_) return;
    title_ = eng::Label::createWithSystemFont(text, fontName, fontSize);
    if (!title_) return;
    title_->setTextColor(eng::Color4B(color, 255));
    getProtectedNode()->addChild(title_.get(), 1);
    centreTitle();
}

void KVButton::setTitleFont(const std::string& fontFile) {
    eng::Label* label = ensureTitle();
    // Starts from the label's present configuration, so its other settings survive the change of
    // font.
    eng::TTFConfig config = label->ttfConfig();
    config.fontFilePath = fontFile;
    // A label with no TrueType size of its own takes over its system font size, so the switch of
    // font keeps the size.
    if (config.fontSize <= 0) config.fontSize = label->systemFontSize();
    label->setTTFConfig(config);
}

void KVButton::setTitleFontSize(float size) {
    eng::Label* label = ensureTitle();
    // An empty font path means the label does not draw with a TrueType file, so the size belongs
    // to the system font.
    if (!label->ttfConfig().fontFilePath.empty()) {
        eng::TTFConfig config = label->ttfConfig();
        config.fontSize = size;
        label->setTTFConfig(config);
    } else {
        label->setSystemFontSize(size);
    }
}

void KVButton::setTitleColor(const eng::Color3B& color) {
    ensureTitle()->setTextColor(eng::Color4B(color, 255));
}

// The base goes first, because centreTitle reads the new size from contentSize().
void KVButton::setContentSize(const eng::Size& size) {
    KVSpriteImageView::setContentSize(size);
    centreTitle();
}

// --- animations -------------------------------------------------------------------

void KVButton::setClickAniType(ClickAniType type) {
    clickAniType_ = type;
    // A Press button has to hear moves to know when the finger leaves it; doEventWillMoveTo
    // refuses the move itself. For a button that is not running yet, onEnterTransitionDidFinish
    // does this.
    if (type == ClickAniType::Press && isRunning()) setMoveAble(true);
}

void KVButton::setNormalAniType(NormalAniType type) {
    normalAniType_ = type;
    if (isRunning()) playNormalAni();
}

void KVButton::playNormalAni() {
    // Stopped before the type is looked at, so a call with None just ends a running idle loop.
    stopActionByTag(kTagIdle);
    const float s = getSavedScaleX();
    eng::ActionInterval* round = nullptr;
    switch (normalAniType_) {
    case NormalAniType::PeriodicBounce:
        // One round lasts 5.6 seconds: a pause of 5, then three shrinking peaks over 0.6.
        round = eng::Sequence::create(
            eng::DelayTime::create(5),
            scaleSteps(
                s, {{1.2f, 0.1f}, {1, 0.1f}, {1.15f, 0.1f}, {1, 0.1f}, {1.1f, 0.1f}, {1, 0.1f}}));
        break;
    case NormalAniType::Breathe:
        round = scaleSteps(s, {{0.8f, 1}, {1, 1}});
        break;
    case NormalAniType::Wobble:
        // The axes swing against each other: with s = 1 the scale goes to 0.95 by 1, then to 1 by
        // 0.95.
        round = eng::Sequence::create(eng::ScaleTo::create(1, s * 0.95f, s),
                                      eng::ScaleTo::create(1, s, s * 0.95f));
        break;
    default:
        return;
    }
    eng::Action* idle = eng::RepeatForever::create(round);
    idle->setTag(kTagIdle);
    runAction(idle);
}

void KVButton::playClickAniScale() {
    // The idle loop would write the same scale as the bounce. The jump is ended too, which puts
    // the button back at its home position; only the idle loop is started again afterwards.
    stopActionByTag(kTagIdle);
    stopJumpAni();
    const float s = getSavedScaleX();
    eng::Action* bounce =
        scaleSteps(s, {{1.2f, 0.1f}, {1, 0.1f}, {1.15f, 0.1f}, {1, 0.1f}, {1.1f, 0.1f}, {1, 0.1f}},
                   eng::CallFunc::create([this] { playNormalAni(); }));
    // doEventClick looks for this tag to tell that a bounce is still running.
    bounce->setTag(kTagClickBounce);
    runAction(bounce);
}

void KVButton::playJumpAni() {
    stopActionByTag(kTagIdle);
    stopJumpAni(); // a second call replaces the first instead of stacking on it
    // Read only after stopJumpAni has put the button back; read in mid-hop, it would make the home
    // position drift with each call.
    jumpHome_ = position();
    jumping_ = true;
    // The four hops of 5 up, 5 down, 5 down and 5 up add up to zero, so each round ends where it
    // began. Three times 1.2 seconds and a rest of 3 make a round of 6.6.
    auto hop = [](float dy) { return eng::MoveBy::create(0.3f, {0, dy}); };
    eng::Action* jump = eng::RepeatForever::create(eng::Sequence::create(
        eng::Repeat::create(eng::Sequence::create(hop(5), hop(-5), hop(-5), hop(5)), 3),
        eng::DelayTime::create(3)));
    jump->setTag(kTagJump);
    runAction(jump);
}

void KVButton::stopJumpAni() {
    stopAllActionsByTag(kTagJump);
    // Without the flag, a call with no jump running would send the button to an old or never set
    // home position.
    if (jumping_) setPosition(jumpHome_);
    jumping_ = false;
}

void KVButton::squash() {
    stopActionByTag(kTagPressSquash);
    // Wider and flatter than the saved scale: with s = 2 the target is 2.2 by 1.6.
    const float s = getSavedScaleX();
    eng::Action* squash = eng::ScaleTo::create(0.1f, s * 1.1f, s * 0.8f);
    squash->setTag(kTagPressSquash);
    runAction(squash);
}

void KVButton::releaseBounce() {
    stopActionByTag(kTagPressSquash);
    const float s = getSavedScaleX();
    eng::Action* bounce = scaleSteps(
        s, {{1.2f, 0.1f}, {1, 0.1f}, {1.12f, 0.1f}, {1, 0.1f}, {1.05f, 0.1f}, {1, 0.1f}});
    bounce->setTag(kTagReleaseBounce);
    runAction(bounce);
}

// --- behaviour ---------------------------------------------------------------------

void KVButton::onEnterTransitionDidFinish() {
    KVSpriteImageView::onEnterTransitionDidFinish();
    // Has to come before playNormalAni, whose steps multiply the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (clickAniType_ == ClickAniType::Press) setMoveAble(true);
}

void KVButton::doEventClick(eng::Node* node, KVTouchEvent* event) {
    if (clickAniType_ == ClickAniType::Bounce) {
        // A click while the bounce still runs is dropped: no sound, no callback.
        if (actionByTag(kTagClickBounce)) return;
        playClickAniScale();
    }
    if (!clickSoundName_.empty()) KVUtils::playEffect(clickSoundName_, false, 1.0f);
    // Comes last, so nothing here touches the button after the click callback has run.
    KVSpriteImageView::doEventClick(node, event);
}

bool KVButton::doEventTouchAble(eng::Node* node, KVTouchEvent* event) {
    if (clickAniType_ != ClickAniType::Press)
        return KVSpriteImageView::doEventTouchAble(node, event);
    // Both actions write the scale and would fight the squash.
    stopActionByTag(kTagIdle);
    stopActionByTag(kTagReleaseBounce);
    pressed_ = true;
    squash();
    // Asked only after the squash has started, so a refusal has to undo it below.
    const bool answer = KVSpriteImageView::doEventTouchAble(node, event);
    if (!answer) {
        // Refused: no touch end will come to let it go, so it goes back now.
        pressed_ = false;
        stopActionByTag(kTagPressSquash);
        // Both axes go back to the one saved value, because the squash may already have made them
        // differ.
        setScaleX(getSavedScaleX());
        setScaleY(getSavedScaleX());
        playNormalAni();
    }
    return answer;
}

bool KVButton::doEventWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    if (clickAniType_ != ClickAniType::Press)
        return KVSpriteImageView::doEventWillMoveTo(node, event);
    // A missing event or touch counts as outside, so it lets a pressed button go.
    const bool inside = event && event->touch && containsTouchLocation(event->touch);
    // Acts only when the finger crosses the edge; otherwise each move inside would restart the
    // squash.
    if (inside && !pressed_) {
        pressed_ = true;
        stopActionByTag(kTagReleaseBounce);
        squash();
    } else if (!inside && pressed_) {
        pressed_ = false;
        stopActionByTag(kTagReleaseBounce);
        releaseBounce();
    }
    KVSpriteImageView::doEventWillMoveTo(node, event); // heard, but a press button never moves
    return false;
}

void KVButton::doEventTouchEnded(eng::Node* node, KVTouchEvent* event) {
    // Still set only if the finger was last known to be on the button; sliding off has cleared it
    // and already played releaseBounce.
    if (pressed_) {
        pressed_ = false;
        stopActionByTag(kTagPressSquash);
        stopActionByTag(kTagReleaseBounce);
        const float s = getSavedScaleX();
        // The first step also evens out the squashed axes. The whole bounce takes 0.54 seconds,
        // and then the idle loop starts again.
        eng::Action* bounce = eng::Sequence::create(
            eng::ScaleTo::create(0.07f, s * 1.2f), eng::ScaleTo::create(0.1f, s, s),
            eng::ScaleTo::create(0.08f, s * 1.1f), eng::ScaleTo::create(0.1f, s),
            eng::ScaleTo::create(0.09f, s * 1.05f), eng::ScaleTo::create(0.1f, s),
            eng::CallFunc::create([this] { playNormalAni(); }));
        bounce->setTag(kTagReleaseBounce);
        runAction(bounce);
    }
    KVSpriteImageView::doEventTouchEnded(node, event);
}
