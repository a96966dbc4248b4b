/*
 * Defines P005's first-run flag and the loader built from its scene callbacks.
 */
#include "scenes/nail/p005.h"

bool P005::s_isFirstRun = true;
PLoader P005::s_loader(kGameNail, &P005::createSceneNode, &P005::asyncLoadSceneResource);
