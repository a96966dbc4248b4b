#pragma once
// The one call through which the scene base leaves a room. It goes through the
// loading screen (every change after the welcome scene does), handing `param`
// to the next scene unchanged.
#include "shell/game_number.h"

namespace SceneChange {

// Starts the change to the scene; answers whether one is under way now (false
// when the scene has no registered loader: the room stays).
bool gotoScene(GameNumber number, void* param);

} // namespace SceneChange
