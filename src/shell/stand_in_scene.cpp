/*
 * Builds a placeholder room from a backdrop at depth 0, a title at 1 and a toolbar at 10. Backdrop
 * and title may be missing and init goes on; without a toolbar it answers false. The button click
 * and the fallback Back key make the same gotoScene call with getBackTarget(), so an override
 * redirects both.
 */
#include "shell/stand_in_scene.h"

#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "shell/loading.h"

void StandInScene::preloadLayout() {
    KVLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {});
}

bool StandInScene::init() {
    if (!KVLayer::init()) return false;
    setName(Common::getGameName(number_));
    const eng::Rect visible = eng::Director::instance().visibleRect();
    const eng::Size win = eng::Director::instance().winSize();

    if (KVLayerJson* backdrop = KVLayerJson::create(kLayoutFile)) {
        // Lets the anchor count for the position, so the backdrop's middle, not its corner, lands
        // on the window's centre.
        backdrop->setIgnoreAnchorPointForPosition(false);
        backdrop->setAnchorPoint({0.5f, 0.5f});
        backdrop->setPosition(win.width / 2, win.height / 2);
        addChild(backdrop, 0, "backdrop");
    } else {
        ENG_WARN("KVUtils", "%s: %s %s", "StandInScene::init", "no backdrop:", kLayoutFile);
    }
    if (eng::Label* title = eng::Label::createWithSystemFont(name(), "", 48)) {
        title->setPosition(visible.origin.x + visible.size.width / 2,
                           visible.origin.y + visible.size.height / 2);
        title->setAnchorPoint({0.5f, 0.5f});
        title->setColor({43, 34, 51});
        addChild(title, 1, "title");
    }

    HNToolbar* toolbar = HNToolbar::create(
        [this](eng::Node* button, KVTouchEvent* event) { onToolbarClick(button, event); });
    if (!toolbar) return false;
    toolbar_ = toolbar;
    addChild(toolbar, 10, "toolbar");
    KVButton* back =
        toolbar->addButton(kBackButtonFile, visible.origin.x + 100,
                           visible.origin.y + visible.size.height - 60, HNToolbar::kTagBack);
    if (back) {
        back->setName("btnBack");
    } else {
        // Without its picture the Back key still leads out.
        toolbar->setOnBackKey([this] { Loading::gotoScene(getBackTarget(), nullptr); });
    }
    return true;
}

void StandInScene::onToolbarClick(eng::Node* button, KVTouchEvent* event) {
    (void)event;
    // Other tags are ignored here. A subclass that overrides this for its own buttons must handle
    // kTagBack itself or call this version.
    if (button && button->tag() == HNToolbar::kTagBack)
        Loading::gotoScene(getBackTarget(), nullptr);
}
