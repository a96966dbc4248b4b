/*
 * Defines the scene's first-run flag and its loader for kGameClothing.
 */
#include "scenes/clothing/p008.h"

bool P008::s_isFirstRun = true;
PLoader P008::s_loader(kGameClothing, &P008::createSceneNode, &P008::asyncLoadSceneResource);
