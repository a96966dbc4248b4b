#include "scenes/welcome/p001.h"

#include "shell/splash.h"

bool P001::s_isFirstRun = true;

namespace {
// The splash builds the welcome scene through this (the library is linked whole).
const bool kRegistered = [] {
    Splash::setWelcomeFactory(&P001::createSceneNode);
    return true;
}();
} // namespace

eng::Node* P001::createSceneNode(void* param) {
    (void)param;
    return eng::createNode<P001>();
}

bool P001::init() {
    if (!eng::Layer::init()) return false;
    setName(Common::getGameName(getGameNumber()));
    return true;
}
