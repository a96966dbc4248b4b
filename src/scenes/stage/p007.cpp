/*
 * Defines the stage scene's first-run flag and registers its create and preload functions under
 * kGameStage.
 */
#include "scenes/stage/p007.h"

bool P007::s_isFirstRun = true;
PLoader P007::s_loader(kGameStage, &P007::createSceneNode, &P007::asyncLoadSceneResource);
