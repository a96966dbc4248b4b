#pragma once
// The window (built only with SDL2): the frame buffer scaled to fit the screen,
// the mouse as a finger (with Ctrl a second finger, mirrored through the middle
// of the screen, for pinches), Escape as Back, M as Menu, F12 for a PNG
// screenshot, focus loss as a trip to the background, sound through SDL2, and
// the Java side's dialogs as a small overlay with buttons.
//
// Without a script the clock follows the system and the player plays. With a
// script (or the monkey) the clock is fixed at one 60th of a second a frame,
// paced to real time, and the commands reach the game through the window's
// own event queue (mouse, keys, the screenshot key), so a scripted window run
// gives the same frames as the headless player; focus changes are then ignored.
#include "host/player_session.h"
#include "host/script_runner.h"

#include <string>

namespace host {

// True when a window can open here (a display answers); otherwise why not.
bool windowCanOpen(std::string& why);

// Plays until the window closes, the game quits or the commands end. 0 when
// all went through, 1 when an expectation failed, 2 when the window could not
// be made.
int playInWindow(PlayerSession::Settings settings, CommandSource* source,
                 const std::string& framesDir);

} // namespace host
