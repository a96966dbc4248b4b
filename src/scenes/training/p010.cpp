/*
 * Defines the training scene's first-run flag and registers its create and preload functions under
 * kGameTraining.
 */
#include "scenes/training/p010.h"

bool P010::s_isFirstRun = true;
PLoader P010::s_loader(kGameTraining, &P010::createSceneNode, &P010::asyncLoadSceneResource);
