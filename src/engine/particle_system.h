#pragma once
// Particle emitters, usually made from particle files: plist dictionaries with
// the emitter's settings under the classic keys ("maxParticles", "duration",
// "particleLifespan", "startColorRed", "gravityx", "maxRadius", ...), the blend
// function as GL numbers, and the picture named by "textureFileName" (next to
// the file) or embedded in "textureImageData" (base64 of a gzip- or
// zlib-compressed PNG, used when the named file is not there).
//
// Two modes: gravity (speed along an angle, gravity, radial and tangential
// acceleration) and radius (particles circling the source, their radius moving
// from a start to an end value). Position types: free (born particles stay where
// they are in the world when the emitter moves), relative (they stay in the
// parent when the emitter moves in it) and grouped (they move with the emitter).
//
// Every variation is drawn from the engine's random source (eng::Random), so a
// seeded run repeats exactly. The system steps itself once it is running (an
// update scheduled on entering); update(dt) may also be called directly.
// A finite system (duration not -1) stops emitting at its end; with auto-remove it
// leaves its parent once its last particle is gone.
//
//     eng::ParticleSystem* p = eng::ParticleSystem::create("particles/p003.plist");
//     p->setAutoRemoveOnFinish(true);
//     parent->addChild(p, 100);
#include "engine/blend.h"
#include "engine/node.h"
#include "engine/plist.h"
#include "engine/texture.h"

#include <string>
#include <vector>

namespace eng {

class ParticleSystem : public Node {
  public:
    enum class Mode { Gravity = 0, Radius = 1 };
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;
    static constexpr int kMaxParticles = 10000;

    // Null (with a log line) when the file cannot be read.
    static ParticleSystem* create(const std::string& plistFile);
    // `folder` is where the dictionary's texture file lies (ending in "/" or empty).
    static ParticleSystem* createWithDictionary(const PlistValue& dictionary,
                                                const std::string& folder = {});
    static ParticleSystem* createWithTotalParticles(int count);

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& dictionary, const std::string& folder);
    bool initWithTotalParticles(int count);

    // --- running --------------------------------------------------------------------
    // Emits again from the start; living particles die at the next step.
    void resetSystem();
    // Stops emitting; living particles live on.
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return int(particles_.size()) >= totalParticles_; }
    int particleCount() const { return int(particles_.size()); }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    float elapsed() const { return elapsed_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // --- settings ----------------------------------------------------------------------
    const std::string& plistFile() const { return plistFile_; }
    Mode emitterMode() const { return mode_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    PositionType positionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    int totalParticles() const { return totalParticles_; }
    void setTotalParticles(int count);
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }

    const Vec2& sourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& posVar() const { return posVar_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    float life() const { return life_; }
    void setLife(float seconds) { life_ = seconds; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float seconds) { lifeVar_ = seconds; }
    float angle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    float startSize() const { return startSize_; }
    void setStartSize(float size) { startSize_ = size; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float size) { startSizeVar_ = size; }
    float endSize() const { return endSize_; }
    void setEndSize(float size) { endSize_ = size; }
    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float size) { endSizeVar_ = size; }
    const Color4F& startColor() const { return startColor_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& startColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& endColor() const { return endColor_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& endColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    float startSpin() const { return startSpin_; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    float startSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    float endSpin() const { return endSpin_; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    float endSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }

    // Gravity mode.
    const Vec2& gravity() const { return gravity_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    float speedVar() const { return speedVar_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    float tangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    float tangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    float radialAccel() const { return radialAccel_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    float radialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    bool rotationIsDir() const { return rotationIsDir_; }
    void setRotationIsDir(bool on) { rotationIsDir_ = on; }
    // Radius mode.
    float startRadius() const { return startRadius_; }
    void setStartRadius(float r) { startRadius_ = r; }
    float startRadiusVar() const { return startRadiusVar_; }
    void setStartRadiusVar(float r) { startRadiusVar_ = r; }
    float endRadius() const { return endRadius_; }
    void setEndRadius(float r) { endRadius_ = r; }
    float endRadiusVar() const { return endRadiusVar_; }
    void setEndRadiusVar(float r) { endRadiusVar_ = r; }
    float rotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    float rotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }

    // --- look ---------------------------------------------------------------------------
    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* texture);
    const BlendFunc& blendFunc() const { return blend_; }
    // As given, except that the straight normal blend on a premultiplied picture
    // becomes the premultiplied one.
    void setBlendFunc(const BlendFunc& blend);
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }

    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // Where a particle is drawn, in the node's space, for a node-to-world transform.
    Vec2 drawPosition(const Particle& p, const AffineTransform& nodeToWorld) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    ParticleSystem();

  private:
    void addParticle();
    void updateBlend();

    std::string plistFile_;
    Mode mode_ = Mode::Gravity;
    PositionType positionType_ = PositionType::Free;
    int totalParticles_ = 0;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0;
    Vec2 sourcePosition_, posVar_;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

    RefPtr<Texture> texture_;
    BlendFunc blend_ = BlendFunc::premultipliedAlpha();
    BlendFunc requestedBlend_ = BlendFunc::premultipliedAlpha();
    bool opacityModifyRGB_ = true;

    std::vector<Particle> particles_;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

} // namespace eng
