#pragma once
// Particle files: the emitter's settings under the classic particle plist keys,
// with the texture named by file ("textureFileName", relative to the plist's
// folder) or embedded ("textureImageData": base64 of the gzip-compressed PNG).
#include "core/color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct ParticleEmitter {
    int emitterType = 0; // 0 gravity, 1 radius
    int maxParticles = 60;
    double duration = -1; // seconds; -1 emits for ever
    double angle = 90, angleVariance = 30;
    double speed = 120, speedVariance = 40;
    double lifespan = 1.0, lifespanVariance = 0.3;
    Color startColor = Color::rgb(0xffd6ec), startColorVariance = {0.1, 0.1, 0.1, 0};
    Color finishColor = Color::rgb(0xffffff, 0), finishColorVariance = {0, 0, 0, 0};
    double startSize = 24, startSizeVariance = 8, finishSize = 6, finishSizeVariance = 2;
    double sourceX = 0, sourceY = 0, sourceVarianceX = 8, sourceVarianceY = 8;
    double rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    // Gravity mode.
    double gravityX = 0, gravityY = -60;
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;
    // Radius mode.
    double maxRadius = 80, maxRadiusVariance = 10, minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 90, rotatePerSecondVariance = 20;
    // GL blend factors: 770 / 1 is additive light, 1 / 771 premultiplied normal.
    int blendFuncSource = 770, blendFuncDestination = 1;
    int positionType = 0;    // 0 free, 1 relative, 2 grouped
    double emissionRate = 0; // 0: not written (maxParticles / lifespan)
};

// `embeddedPng` null: the texture is the file `textureFileName`.
std::string writeParticlePlist(const ParticleEmitter& emitter, const std::string& textureFileName,
                               const std::vector<uint8_t>* embeddedPng);

} // namespace assetgen
