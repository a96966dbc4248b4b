#include "scenes/dressup/p006.h"

bool P006::s_isFirstRun = true;
PLoader P006::s_loader(kGameDressUp, &P006::createSceneNode, &P006::asyncLoadSceneResource);
