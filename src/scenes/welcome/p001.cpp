#include "scenes/welcome/p001.h"

#include "engine/director.h"
#include "engine/label.h"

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
    // Until the title screen is built: its name in the middle of the screen.
    if (eng::Label* title = eng::Label::createWithSystemFont(name(), "", 48)) {
        const eng::Rect visible = eng::Director::instance().visibleRect();
        title->setPosition(visible.origin.x + visible.size.width / 2,
                           visible.origin.y + visible.size.height / 2);
        addChild(title, 0, "title");
    }
    return true;
}
