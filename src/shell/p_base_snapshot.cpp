// The scene base's camera: the interface leaves the picture and comes back,
// the panel's buttons do what they stand for, and the banner follows the panel.
#include "engine/color_layer.h"
#include "platform/kv_utils.h"
#include "shell/p_base.h"
#include "shell/snapshot_flow.h"

void PBase::onSnapshotBefore() {
    if (uiLayer_) uiLayer_->setVisible(false);
    if (overlayLayer_) overlayLayer_->setVisible(false);
    if (adsArea_) adsArea_->setVisible(false);
    KVUtils::hideAds();
}

void PBase::onSnapshotAfter() {
    if (uiLayer_) uiLayer_->setVisible(true);
    if (overlayLayer_) overlayLayer_->setVisible(true);
}

void PBase::onSnapshotClosed(bool closedByUser) {
    if (adsArea_) adsArea_->setVisible(true);
    showGameAds();
    if (closedByUser) KVUtils::showChartboost(3);
}

void PBase::showSnapshot(const char* frameFile) {
    onSnapshotBefore();
    SnapshotFlow::showSnapshot(
        this, frameFile ? frameFile : "",
        [this](eng::Node* node, KVTouchEvent* event) { onSnapshotClick(node, event); });
    onSnapshotAfter();
}

void PBase::onSnapshotClick(eng::Node* node, KVTouchEvent* event) {
    (void)event;
    if (SnapshotFlow::onSnapshotClick(node)) onSnapshotClosed(true);
}
