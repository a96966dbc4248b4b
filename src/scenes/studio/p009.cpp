/*
 * Defines the studio scene's first-run flag and registers its create and preload functions under
 * kGameStudio.
 */
#include "scenes/studio/p009.h"

bool P009::s_isFirstRun = true;
PLoader P009::s_loader(kGameStudio, &P009::createSceneNode, &P009::asyncLoadSceneResource);
