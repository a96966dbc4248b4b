#include "scenes/spa/p002.h"

bool P002::s_isFirstRun = true;
PLoader P002::s_loader(kGameSpa, &P002::createSceneNode, &P002::asyncLoadSceneResource);
