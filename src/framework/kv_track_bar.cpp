/*
 * Lays out a row of page dots and shows the current page by putting a marker in place of its dot.
 * A change of pictures or count throws the children away and builds them again, while a selection
 * only moves the marker and swaps visibility. Dots are found by tag, which equals their index.
 */
#include "framework/kv_track_bar.h"

#include "engine/log.h"
#include "framework/kv_sprite.h"

KVTrackBar* KVTrackBar::create() {
    return eng::createNode<KVTrackBar>();
}

bool KVTrackBar::init() {
    if (!KVLayer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void KVTrackBar::setSpriteFile(const std::string& normalFile, const std::string& selectedFile,
                               float dotScale, float dotSpacing) {
    normalFile_ = normalFile;
    selectedFile_ = selectedFile;
    dotScale_ = dotScale;
    dotSpacing_ = dotSpacing;
    rebuild();
}

void KVTrackBar::setCount(int n) {
    if (n <= 0) return;
    count_ = n;
    rebuild();
}

void KVTrackBar::rebuild() {
    removeAllChildrenWithCleanup(true);
    // The pointer does not own the marker, so it must not outlive the removal above.
    marker_ = nullptr;
    // Pictures and count may arrive in either order; nothing is built until both are there.
    if (count_ <= 0 || normalFile_.empty()) return;
    KVSprite* marker = KVSprite::create(selectedFile_, true);
    if (!marker) {
        ENG_WARN("KVUtils", "%s: cannot show the marker \"%s\"", "KVTrackBar",
                 selectedFile_.c_str());
        return;
    }
    marker->setScale(dotScale_);
    marker->setAnchorPoint({0, 0});
    marker->setVisible(false);
    addChild(marker, kMarkerZOrder, kMarkerTag);
    marker_ = marker;
    const eng::Size markerSize = marker->getContentScaleSize();
    const float w = markerSize.width;
    // With a marker 12 wide, five dots and spacing 10, the width is 12 * 5 + 4 * 10 = 100, and dot
    // 4 starts at 4 * 22 = 88. Spacing is not scaled.
    setContentSize({w * float(count_) + float(count_ - 1) * dotSpacing_, markerSize.height});
    for (int i = 0; i < count_; ++i) {
        KVSprite* dot = KVSprite::create(normalFile_, true);
        if (!dot) {
            ENG_WARN("KVUtils", "%s: cannot show the dot \"%s\"", "KVTrackBar",
                     normalFile_.c_str());
            break;
        }
        dot->setScale(dotScale_);
        dot->setAnchorPoint({0, 0});
        dot->setPosition(float(i) * (w + dotSpacing_), 0);
        addChild(dot, 0, i);
    }
    // A selection that still fits is shown again on the new dots.
    if (selectedIndex_ >= count_) selectedIndex_ = -1;
    showSelection();
}

void KVTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= count_) return;
    // The old dot must reappear before the index changes; selecting the same index again just
    // hides it once more.
    if (eng::Node* previous = selectedIndex_ >= 0 ? childByTag(selectedIndex_) : nullptr)
        previous->setVisible(true);
    selectedIndex_ = index;
    showSelection();
}

void KVTrackBar::showSelection() {
    if (selectedIndex_ < 0 || !marker_) return;
    eng::Node* dot = childByTag(selectedIndex_);
    if (!dot) return;
    marker_->setPosition(dot->position());
    marker_->setVisible(true);
    dot->setVisible(false);
}
