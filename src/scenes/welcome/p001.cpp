#include "scenes/welcome/p001.h"

#include "engine/director.h"
#include "engine/label.h"
#include "framework/kv_layer.h"
#include "shell/loading.h"

bool P001::s_isFirstRun = true;
// The splash and the loading screen find the scene here (the library is linked whole).
PLoader P001::s_loader(kGameWelcome, &P001::createSceneNode, nullptr);

eng::Node* P001::createSceneNode(void* param) {
    (void)param;
    return eng::createNode<P001>();
}

bool P001::init() {
    if (!eng::Layer::init()) return false;
    setName(Common::getGameName(getGameNumber()));
    const eng::Rect visible = eng::Director::instance().visibleRect();
    // Until the title screen is built: its name in the middle of the screen.
    if (eng::Label* title = eng::Label::createWithSystemFont(name(), "", 48)) {
        title->setAnchorPoint({0.5f, 0.5f});
        title->setPosition(visible.origin.x + visible.size.width / 2,
                           visible.origin.y + visible.size.height / 2);
        addChild(title, 0, "title");
    }
    if (KVLayer* play = KVLayer::create()) {
        play->setContentSize(visible.size);
        play->setPosition(visible.origin);
        play->noClickMoveEffect();
        play->setCustomizeTouchRect(visible, false);
        play->setOnClick(
            [this](eng::Node* node, KVTouchEvent* event) { onPlayClick(node, event); });
        addChild(play, 1, "play");
    }
    return true;
}

void P001::onPlayClick(eng::Node* node, KVTouchEvent* event) {
    (void)node;
    (void)event;
    const GameNumber next = s_isFirstRun ? kGameStory : kGameMap;
    if (Loading::gotoScene(next, nullptr)) s_isFirstRun = false;
}
