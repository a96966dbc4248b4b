#include "scenes/story/p014.h"

bool P014::s_isFirstRun = true;
PLoader P014::s_loader(kGameStory, &P014::createSceneNode, &P014::asyncLoadSceneResource);
