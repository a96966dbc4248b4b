/*
 * Defines the voting scene's first-run flag and registers its create and preload functions under
 * kGameVoting.
 */
#include "scenes/voting/p012.h"

bool P012::s_isFirstRun = true;
PLoader P012::s_loader(kGameVoting, &P012::createSceneNode, &P012::asyncLoadSceneResource);
