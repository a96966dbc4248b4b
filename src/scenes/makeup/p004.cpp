/*
 * Sets the make-up room's first-run flag and builds its loader from number, factory and preload
 * function.
 */
#include "scenes/makeup/p004.h"

bool P004::s_isFirstRun = true;
PLoader P004::s_loader(kGameMakeup, &P004::createSceneNode, &P004::asyncLoadSceneResource);
