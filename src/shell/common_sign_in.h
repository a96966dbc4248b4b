#pragma once
// The store's sign-in button, which the platform draws over the game.
// Engine thread only.

namespace Common {

// Platform actions 115 and 116 (empty payloads).
void showHuaweiSignInButton();
void hideHuaweiSignInButton();

} // namespace Common
