/*
 * Holds two global factors that stay at 1 until updateScreenScale() runs.
 */
#include "shell/screen_scale.h"

#include "engine/director.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

void updateScreenScale() {
    const eng::Director& director = eng::Director::instance();
    const eng::Size visible = director.visibleSize();
    const eng::Size design = director.winSize();
    // A design size of zero gives 1 instead of a division by zero.
    TO_SCALE_WIDTH = design.width > 0 ? visible.width / design.width : 1.0f;
    TO_SCALE_HEIGHT = design.height > 0 ? visible.height / design.height : 1.0f;
}
