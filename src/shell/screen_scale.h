#pragma once
// How much of the design area the screen shows: the visible size over the
// design size, set once at start. Scenes read them to fit tall or wide screens.
// Engine thread only.

extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// Sets both from the director's view (visible size / design size).
void updateScreenScale();
