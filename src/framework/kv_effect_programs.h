#pragma once
// The per-pixel programs of the sprite colour effects, as the renderer runs
// them: each reads the sprite's texture at the pixel's texture coordinate, the
// interpolated vertex colour (vc) and, for the mask mixes, the mask texture at
// the same coordinate, and works on the texel values as stored. A mask that is
// not bound reads as transparent black.
//
//  "hue", "saturation", "luminosity", "color": the texture's colour rebuilt in
//      HSL from parts of the texture's and the mask's (hue from the mask for
//      "hue" and "color", saturation from the mask for "saturation" and
//      "color", lightness from the mask for "luminosity"); where either alpha
//      is 0, vc x texture.
//  "screen": vc x texture x mask, all four channels.
//  "multiply": 1 - (1 - texture)(1 - mask) per colour, the texture's alpha, x vc.
//  "overlay": texture < 0.5 gives 2 texture mask, else 1 - 2 (1 - texture)(1 - mask).
//  "colorhsl": HSL of (mask hue, mask sat x texture sat x s_scale, texture
//      lightness x mask lightness x l_scale), the mask being the colour c_mask.
//  "blur": samples at offsets from -radius + step while below radius, in steps
//      of sampleStep texels ("resolution" is one texel), weighted
//      (radius - |x|)(radius - |y|), normalised, x vc.
//  "blurQuick": the same for radius 5 and 3 samples, written out (25 reads).
// The "screen" and "multiply" formulas are each other's by name; they are kept
// as the effects were designed and are not used by the game.
#include "engine/program.h"

#include <string>
#include <vector>

// A program's function and the uniform names it reads (their positions are the
// uniform locations; -1 for a name it does not read).
struct KVShaderSource {
    eng::ShadeFunction shade;
    std::vector<std::string> uniforms;

    int uniformLocation(const std::string& name) const;
};

namespace kveffects {

KVShaderSource hue();
KVShaderSource saturation();
KVShaderSource luminosity();
KVShaderSource color();
KVShaderSource screen();
KVShaderSource multiply();
KVShaderSource overlay();
KVShaderSource colorHsl();
KVShaderSource blur();
KVShaderSource blurQuick();

} // namespace kveffects
