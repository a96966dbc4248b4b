#include "scenes/map/p015.h"

#include "engine/director.h"
#include "framework/hn_toolbar.h"
#include "shell/loading.h"

bool P015::s_isFirstRun = true;
PLoader P015::s_loader(kGameMap, &P015::createSceneNode, &P015::asyncLoadSceneResource);

bool P015::init() {
    if (!StandInScene::init()) return false;
    const eng::Rect visible = eng::Director::instance().visibleRect();
    const float top = visible.origin.y + visible.size.height;
    const float middle = visible.origin.y + visible.size.height / 2;
    if (eng::Node* title = childByName("title"))
        title->setPosition(visible.origin.x + visible.size.width / 2, top - 130);

    HNToolbar* toolbar = getToolbar();
    toolbar->addButton("", visible.origin.x + visible.size.width - 70, top - 60,
                       HNToolbar::kTagMusic);
    // The rooms in two columns, in the order of their numbers.
    for (int n = kGameSpa; n <= kGameStory; ++n) {
        const int index = n - kGameSpa;
        const float x = visible.origin.x + visible.size.width / 2 + (index % 2 == 0 ? -180 : 180);
        const float y = middle + 290 - 95 * static_cast<float>(index / 2);
        KVButton* button = toolbar->addButton(kRoomButtonFile, x, y, n);
        if (!button) continue;
        const std::string name = Common::getGameName(static_cast<GameNumber>(n));
        button->setName("btn" + name);
        button->setTitleSystemFont(name, "", 30, {43, 34, 51});
    }
    return true;
}

void P015::onToolbarClick(eng::Node* button, KVTouchEvent* event) {
    if (button && button->tag() >= kGameSpa && button->tag() <= kGameStory) {
        Loading::gotoScene(static_cast<GameNumber>(button->tag()), nullptr);
        return;
    }
    StandInScene::onToolbarClick(button, event);
}
