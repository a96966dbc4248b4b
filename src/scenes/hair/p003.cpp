/*
 * Sets the hair room's first-run flag and builds its loader from number, factory and preload
 * function.
 */
#include "scenes/hair/p003.h"

bool P003::s_isFirstRun = true;
PLoader P003::s_loader(kGameHair, &P003::createSceneNode, &P003::asyncLoadSceneResource);
