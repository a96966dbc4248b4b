/*
 * Defines the scene's first-run flag and its loader for kGameDoorway.
 */
#include "scenes/doorway/p011.h"

bool P011::s_isFirstRun = true;
PLoader P011::s_loader(kGameDoorway, &P011::createSceneNode, &P011::asyncLoadSceneResource);
