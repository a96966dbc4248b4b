// KVBase: the accessors of the state kept in its extras, which answer the
// defaults without making them and make them only for a value that differs.
#include "framework/kv_base_extras.h"

#include "framework/kv_base.h"

// A node of a layout carries this much; the rest waits in the extras.
static_assert(sizeof(KVBase) < 200, "KVBase keeps its rarely used state in its extras");

// --- touch settings ------------------------------------------------------------

void KVBase::setDoubleClickSpeed(int64_t ms) {
    // The field is passed as a member pointer, so one helper serves fields of different types and
    // the decision whether extras are needed stays in one place.
    setExtra(&KVBaseExtras::doubleClickSpeed, ms);
}

int64_t KVBase::getDoubleClickSpeed() const {
    return extras().doubleClickSpeed;
}

void KVBase::setMoveAbleRect(const eng::Rect& rect) {
    setExtra(&KVBaseExtras::moveAbleRect, rect);
}

eng::Rect KVBase::getMoveAbleRect() const {
    return extras().moveAbleRect;
}

void KVBase::setZoomMinScale(float scale) {
    // Minimum and maximum are stored independently and not compared here. Setting a minimum of 2.0
    // beside a maximum of 1.5 is accepted, so the caller keeps them in order.
    setExtra(&KVBaseExtras::zoomMinScale, scale);
}

float KVBase::getZoomMinScale() const {
    return extras().zoomMinScale;
}

void KVBase::setZoomMaxScale(float scale) {
    setExtra(&KVBaseExtras::zoomMaxScale, scale);
}

float KVBase::getZoomMaxScale() const {
    return extras().zoomMaxScale;
}

void KVBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    // The extras are made whatever the rectangle is, because having one is a state in itself: an
    // empty rectangle set here still makes hasCustomizeTouchRect answer true.
    KVBaseExtras& x = makeExtras();
    x.customTouchRect = rect;
    x.customTouchRectInNodeSpace = inNodeSpace;
}

eng::Rect KVBase::getCustomizeTouchRect() const {
    // An empty rectangle can mean either that none was set or that an empty one was. Ask
    // hasCustomizeTouchRect to tell them apart.
    return extras().customTouchRect.value_or(eng::Rect{});
}

bool KVBase::hasCustomizeTouchRect() const {
    return extras().customTouchRect.has_value();
}

bool KVBase::isCustomizeTouchRectInNodeSpace() const {
    // The flag outlives cancelCustomizeTouchRect, which resets only the rectangle, so it means
    // something only while hasCustomizeTouchRect is true.
    return extras().customTouchRectInNodeSpace;
}

void KVBase::cancelCustomizeTouchRect() {
    // Without extras there is no rectangle to drop, so none are made just to clear it.
    if (extras_) extras_->customTouchRect.reset();
}

// --- the pressed look ----------------------------------------------------------

void KVBase::setEffectColor(const eng::Color3B& color) {
    setExtra(&KVBaseExtras::effectColor, color);
}

eng::Color3B KVBase::getEffectColor() const {
    return extras().effectColor;
}

void KVBase::setEffectOpacity(uint8_t opacity) {
    setExtra(&KVBaseExtras::effectOpacity, opacity);
}

uint8_t KVBase::getEffectOpacity() const {
    return extras().effectOpacity;
}

void KVBase::setSelectedSpriteSuffix(const char* suffix, const std::string& fileName, bool async) {
    // Clearing a node without extras has nothing to do. If extras exist, the same arguments go on
    // and erase the earlier settings, so the test on extras_ must stay part of the condition.
    if (!extras_ && !suffix && fileName.empty() && !async) return;
    KVBaseExtras& x = makeExtras();
    // Null and "" differ: null removes the suffix, while "" is stored as a suffix and
    // hasSelectedSpriteSuffix then answers true.
    if (suffix)
        x.selectedSuffix = suffix;
    else
        x.selectedSuffix.reset();
    // The file name and the async flag are replaced on every call, along with the suffix. To
    // change one of the three, pass the current values of the others again.
    x.selectedFileName = fileName;
    x.selectedAsync = async;
}

bool KVBase::hasSelectedSpriteSuffix() const {
    return extras().selectedSuffix.has_value();
}

std::string KVBase::getSelectedSpriteSuffix() const {
    // Null and "" both read back as "" here; only hasSelectedSpriteSuffix separates them. The
    // string is returned by value because value_or produces a temporary.
    return extras().selectedSuffix.value_or("");
}

const std::string& KVBase::getSelectedFileName() const {
    // While the node has no extras this refers to the default string. A reference kept from that
    // time does not follow a later setSelectedSpriteSuffix, so ask again or copy.
    return extras().selectedFileName;
}

bool KVBase::getSelectedSpriteAsync() const {
    return extras().selectedAsync;
}

void KVBase::setDisabledSpriteSuffix(const char* suffix, const std::string& fileName) {
    // The same rule as for the selected sprite: null with an empty name is skipped only while
    // there are no extras, and otherwise clears both fields.
    if (!extras_ && !suffix && fileName.empty()) return;
    KVBaseExtras& x = makeExtras();
    if (suffix)
        x.disabledSuffix = suffix;
    else
        x.disabledSuffix.reset();
    x.disabledFileName = fileName;
}

bool KVBase::hasDisabledSpriteSuffix() const {
    return extras().disabledSuffix.has_value();
}

std::string KVBase::getDisabledSpriteSuffix() const {
    return extras().disabledSuffix.value_or("");
}

const std::string& KVBase::getDisabledFileName() const {
    return extras().disabledFileName;
}

void KVBase::setNormalFileName(const std::string& fileName) {
    setExtra(&KVBaseExtras::normalFileName, fileName);
}

const std::string& KVBase::getNormalFileName() const {
    return extras().normalFileName;
}

// --- free values ---------------------------------------------------------------

void KVBase::setUserString(const std::string& text) {
    setExtra(&KVBaseExtras::userString, text);
}

const std::string& KVBase::getUserString() const {
    return extras().userString;
}

void KVBase::setUserRef(eng::Ref* ref) {
    // Null on a node without extras changes nothing and returns early. With extras it goes on and
    // replaces the earlier object, which is how a reference is cleared.
    if (!extras_ && !ref) return;
    makeExtras().userRef = ref;
}

eng::Ref* KVBase::getUserRef() const {
    // The caller gets a plain pointer and no share in the ownership, so it must take its own
    // reference to keep the object.
    return extras().userRef.get();
}

// --- callbacks -----------------------------------------------------------------

void KVBase::setOnTouchAble(KVTouchFilter filter) {
    // The callback setters take their argument by value and move it on, so a caller passing a
    // temporary avoids a copy of what it captured.
    setExtra(&KVBaseExtras::onTouchAble, std::move(filter));
}

void KVBase::setOnTouchEnded(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onTouchEnded, std::move(cb));
}

void KVBase::setOnTouchCancelled(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onTouchCancelled, std::move(cb));
}

void KVBase::setOnSelected(KVSelectCallback cb) {
    setExtra(&KVBaseExtras::onSelected, std::move(cb));
}

const KVTouchCallback& KVBase::getOnClick() const {
    // This refers to the stored callback and is not a copy. If the callback may replace itself on
    // this node while it runs, copy it before calling, since the new one goes into the same slot.
    return extras().onClick;
}

const KVTouchCallback& KVBase::getOnDoubleClick() const {
    return extras().onDoubleClick;
}

const KVTouchCallback& KVBase::getOnMoving() const {
    return extras().onMoving;
}

const KVTouchCallback& KVBase::getOnMoveEnded() const {
    return extras().onMoveEnded;
}

const KVTouchFilter& KVBase::getOnWillMoveTo() const {
    return extras().onWillMoveTo;
}

const KVTouchFilter& KVBase::getOnTouchAble() const {
    return extras().onTouchAble;
}

const KVTouchCallback& KVBase::getOnTouchEnded() const {
    return extras().onTouchEnded;
}

const KVTouchCallback& KVBase::getOnTouchCancelled() const {
    return extras().onTouchCancelled;
}

const KVSelectCallback& KVBase::getOnSelected() const {
    return extras().onSelected;
}

// --- following -----------------------------------------------------------------

eng::Node* KVBase::getFollowingNode() const {
    // Like getUserRef, this hands out a plain pointer that does not keep the node alive, so test
    // it for null and fetch it anew for each use.
    return extras().following.get();
}
