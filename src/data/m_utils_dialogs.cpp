// The dialog helpers every room's dialogs go through, and the owner font their
// texts are set in.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTag = "KVUtils";
// One above the two-button order, so a one-button dialog is drawn over a two-button one under the
// same parent.
constexpr int kOneButtonZOrder = 1001;
constexpr int kTwoButtonZOrder = 1000;

// The layout of the file, centred in the window by its middle; null (with a
// log line) when it cannot be read.
KVLayerJson* centredLayout(const char* operation, const std::string& file) {
    // Both dialog kinds get their layout here and give up when it is null, before anything has
    // been added to the parent. `operation` is only the caller's name for the log line.
    KVLayerJson* layout = KVLayerJson::create(file);
    if (!layout) {
        ENG_WARN(kTag, "%s: %s", operation, ("no dialog layout \"" + file + "\"").c_str());
        return nullptr;
    }
    // The position below stands for the layout's middle only with the anchor in use and set to its
    // centre: in a 640 by 960 window the middle lands on 320, 480.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint({0.5f, 0.5f});
    const eng::Size win = eng::Director::instance().winSize();
    layout->setPosition(win.width / 2, win.height / 2);
    return layout;
}

// Gives the layout's node the click callback (and the tag when not 0); answers
// whether the layout has such a framework node.
bool wireButton(KVLayerJson* layout, const std::string& name, const KVTouchCallback& onClick,
                int tag) {
    KVBase* button = layout->getSubBase(name);
    if (!button) return false;
    button->setOnClick(onClick);
    // With tag 0 the node keeps the tag it already has.
    if (tag != 0) button->nodeInstance()->setTag(tag);
    return true;
}

// Shows the dialog at once or after `delay` seconds, with the pop-up sound
// before or after the show.
void showWithSound(HNModalDialog* dialog, float delay, bool soundFirst) {
    // The dialog pointer and the flag are captured by value, because a delayed show runs after
    // this function has returned.
    auto show = [dialog, soundFirst] {
        if (soundFirst) Common::sound.play("Common:popup");
        dialog->show(HNModalDialogAnimationTypeBounce);
        if (!soundFirst) Common::sound.play("Common:popup");
    };
    // A delay of zero or less shows the dialog before this call returns. Otherwise the dialog
    // itself runs the delay, and both callers add it to the parent first.
    if (delay > 0)
        dialog->runActionDelay(delay, show);
    else
        show();
}

} // namespace

HNModalDialog* MUtils::showDialogOneButton(eng::Node* parent, const std::string& layoutFile,
                                           const std::string& buttonName, KVTouchCallback onClick,
                                           float delay) {
    if (!parent) return nullptr;
    KVLayerJson* layout = centredLayout("showDialogOneButton", layoutFile);
    if (!layout) return nullptr;
    // A missing button is only logged: the dialog is still shown, without the callback on that
    // button.
    if (!wireButton(layout, buttonName, onClick, HNToolbar::kTagBack))
        ENG_WARN(kTag, "%s: %s", "showDialogOneButton",
                 (layoutFile + " has no button \"" + buttonName + "\"").c_str());
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    parent->addChild(dialog, kOneButtonZOrder);
    showWithSound(dialog, delay, true);
    return dialog;
}

HNModalDialog* MUtils::showDialogTwoButton(eng::Node* parent, const std::string& layoutFile,
                                           const std::string& firstName,
                                           const std::string& secondName, KVTouchCallback onClick,
                                           float delay) {
    if (!parent) return nullptr;
    KVLayerJson* layout = centredLayout("showDialogTwoButton", layoutFile);
    if (!layout) return nullptr;
    // Both buttons are wired before either result is tested, so one missing name does not leave
    // the other without its callback. They share `onClick`, and only the first is given kTagBack.
    const bool first = wireButton(layout, firstName, onClick, HNToolbar::kTagBack);
    const bool second = wireButton(layout, secondName, onClick, 0);
    // When both names are missing, the log line names only the first.
    if (!first || !second)
        ENG_WARN(kTag, "%s: %s", "showDialogTwoButton",
                 (layoutFile + " lacks \"" + (first ? secondName : firstName) + "\"").c_str());
    HNModalDialog* dialog = HNModalDialog::create(layout, true);
    if (!dialog) return nullptr;
    parent->addChild(dialog, kTwoButtonZOrder);
    showWithSound(dialog, delay, false);
    return dialog;
}

// Shows the label's text through a second label in the owner font, which is kept as the first
// one's user object. Each call copies the text, colour and placement again, so a later change to
// the original shows only after another call.
eng::Label* MUtils::changeToOwnerFont(eng::Label* label) {
    if (!label) return nullptr;
    auto* owner = dynamic_cast<eng::Label*>(label->userObject());
    // True on the first call, and also when the user object is something other than a label; that
    // object is then replaced.
    if (!owner) {
        owner = eng::Label::createWithBMFont(kOwnerFontFile, "");
        if (!owner) {
            ENG_WARN(kTag, "%s: %s", "changeToOwnerFont",
                     (std::string("no owner font ") + kOwnerFontFile).c_str());
            // Without the font the original label is returned still visible, so the text is not
            // lost.
            return label;
        }
        label->setUserObject(owner);
    }
    // A label laid out in a box wraps at the box's width.
    const float lineWidth =
        label->maxLineWidth() > 0 ? label->maxLineWidth() : label->dimensions().width;
    owner->setAlignment(label->horizontalAlignment());
    owner->setMaxLineWidth(lineWidth * std::abs(label->scaleX()));
    owner->setTextColor(label->textColor());
    owner->setString(label->string());
    owner->setIgnoreAnchorPointForPosition(label->isIgnoreAnchorPointForPosition());
    owner->setAnchorPoint(label->anchorPoint());
    owner->setPosition(label->position());
    // Shrinks but never enlarges: at scale 1, a label rendered at half of kOwnerFontSize gives
    // 0.5, and one at twice that size is held at 1.
    owner->setScale(std::min(1.0f, label->renderingFontSize() / kOwnerFontSize * label->scaleX()));
    eng::Node* parent = label->parent();
    // The original may have moved to another parent, or left its parent, since the last call. The
    // owner label follows it, and under an unchanged parent only its order is refreshed.
    if (owner->parent() != parent) {
        owner->removeFromParent();
        if (parent) parent->addChild(owner, label->localZOrder());
    } else if (parent) {
        parent->reorderChild(owner, label->localZOrder());
    }
    // Hidden rather than removed, as it still holds the owner label and the values the next call
    // reads.
    label->setVisible(false);
    return owner;
}
