/*
 * Writes one emitter's settings as a property list. The values are first gathered in a map sorted
 * by key and then moved into the dictionary in that order, so the order of the calls does not
 * decide the order of the output.
 */
#include "core/particle_writer.h"

#include "core/encoding.h"
#include "core/plist_writer.h"

#include <map>

namespace assetgen {

std::string writeParticlePlist(const ParticleEmitter& e, const std::string& textureFileName,
                               const std::vector<uint8_t>* embeddedPng) {
    // Keys in byte order, as particle editors write them.
    std::map<std::string, Plist> keys;
    // emplace keeps the first value stored under a key, so adding the same key again would
    // silently change nothing.
    auto real = [&](const char* k, double v) { keys.emplace(k, Plist::real(v)); };
    auto integer = [&](const char* k, int v) { keys.emplace(k, Plist::integer(v)); };
    auto color = [&](const std::string& prefix, const Color& c) {
        // The joined string is a temporary, which is enough because the map makes its own copy of
        // the key before the call ends. With the prefix "startColor" this gives "startColorRed".
        real((prefix + "Red").c_str(), c.r);
        real((prefix + "Green").c_str(), c.g);
        real((prefix + "Blue").c_str(), c.b);
        real((prefix + "Alpha").c_str(), c.a);
    };
    integer("emitterType", e.emitterType);
    integer("maxParticles", e.maxParticles);
    real("duration", e.duration);
    real("angle", e.angle);
    real("angleVariance", e.angleVariance);
    real("speed", e.speed);
    real("speedVariance", e.speedVariance);
    real("particleLifespan", e.lifespan);
    real("particleLifespanVariance", e.lifespanVariance);
    color("startColor", e.startColor);
    color("startColorVariance", e.startColorVariance);
    color("finishColor", e.finishColor);
    color("finishColorVariance", e.finishColorVariance);
    real("startParticleSize", e.startSize);
    real("startParticleSizeVariance", e.startSizeVariance);
    real("finishParticleSize", e.finishSize);
    real("finishParticleSizeVariance", e.finishSizeVariance);
    real("sourcePositionx", e.sourceX);
    real("sourcePositiony", e.sourceY);
    real("sourcePositionVariancex", e.sourceVarianceX);
    real("sourcePositionVariancey", e.sourceVarianceY);
    real("rotationStart", e.rotationStart);
    real("rotationStartVariance", e.rotationStartVariance);
    real("rotationEnd", e.rotationEnd);
    real("rotationEndVariance", e.rotationEndVariance);
    // The gravity and the radius settings are both written, whatever the emitterType.
    real("gravityx", e.gravityX);
    real("gravityy", e.gravityY);
    real("radialAcceleration", e.radialAcceleration);
    real("radialAccelVariance", e.radialAccelVariance);
    real("tangentialAcceleration", e.tangentialAcceleration);
    real("tangentialAccelVariance", e.tangentialAccelVariance);
    keys.emplace("rotationIsDir", Plist::boolean(e.rotationIsDir));
    real("maxRadius", e.maxRadius);
    real("maxRadiusVariance", e.maxRadiusVariance);
    real("minRadius", e.minRadius);
    real("minRadiusVariance", e.minRadiusVariance);
    real("rotatePerSecond", e.rotatePerSecond);
    real("rotatePerSecondVariance", e.rotatePerSecondVariance);
    integer("blendFuncSource", e.blendFuncSource);
    integer("blendFuncDestination", e.blendFuncDestination);
    integer("positionType", e.positionType);
    integer("yCoordFlipped", 1);
    // A rate of zero or less leaves the key out altogether.
    if (e.emissionRate > 0) real("emissionRate", e.emissionRate);
    keys.emplace("configName", Plist::string(""));
    // Written even when the picture is embedded, so both texture keys can be present.
    keys.emplace("textureFileName", Plist::string(textureFileName));
    // The pointer decides, not the content: an empty vector still produces the key.
    if (embeddedPng)
        keys.emplace("textureImageData", Plist::string(base64Encode(gzipCompress(*embeddedPng))));

    Plist root = Plist::dict();
    // Moving empties the map's values, so keys must not be read after this loop.
    for (auto& [k, v] : keys)
        root.set(k, std::move(v));
    return root.toXml();
}

} // namespace assetgen
