/*
 * Defines P013's first-run flag and the loader built from its scene callbacks.
 */
#include "scenes/match/p013.h"

bool P013::s_isFirstRun = true;
PLoader P013::s_loader(kGameMatch, &P013::createSceneNode, &P013::asyncLoadSceneResource);
