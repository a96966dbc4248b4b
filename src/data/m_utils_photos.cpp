// The in-game album's start-up load. The album (its list kept under
// "localPhotos", adding, removing and saving photos) lives with the snapshot
// panel; this is the place its loading goes, called once by initAllData.
#include "data/m_utils.h"

void MUtils::initLocalPhotos() {}
