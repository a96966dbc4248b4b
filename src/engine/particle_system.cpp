/*
 * Builds particle emitters from settings dictionaries, then spawns, steps and draws their
 * particles. A particle file is resolved to a full path, parsed through a process-wide cache and
 * copied into the emitter's fields, so changing an emitter never touches the shared dictionary.
 * Each update first emits, then ages and moves the living particles, and last may detach a
 * finished emitter. Spawning turns the settings and random variations into start values and
 * per-second rates, so stepping only adds rate times dt. Drawing computes placement and colour
 * afresh from that state, using a blend that is resolved again whenever the picture or the
 * requested blend changes.
 */
#include "engine/particle_system.h"

#include "engine/base64.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/inflate.h"
#include "engine/log.h"
#include "engine/parsed_file_cache.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace eng {

namespace {
constexpr const char* kTag = "ParticleSystem";

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The slash is kept, so a file name can be appended directly: "particles/p003.plist" gives
// "particles/", and a bare "p003.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Color4F colorFrom(const PlistValue& d, const std::string& prefix) {
    return {d.getFloat(prefix + "Red"), d.getFloat(prefix + "Green"), d.getFloat(prefix + "Blue"),
            d.getFloat(prefix + "Alpha")};
}

// Parsed particle files: a layout or a scene makes the same emitters again and
// again, and reading and parsing the file is most of making one. Only
// dictionaries are kept. The director's purge drops them all.
ParsedFileCache<PlistValue>& definitions() {
    // A function-local static is initialised once even when threads race for it, so a single purge
    // handler is registered. The handler holds a raw pointer, which stays valid because the cache
    // is never deleted.
    static ParsedFileCache<PlistValue>* cache = [] {
        auto* made = new ParsedFileCache<PlistValue>; // never destroyed: emitters may be made late
        Director::instance().addPurgeHandler([made] { made->clear(); });
        return made;
    }();
    return *cache;
}

// Null when the file cannot be read or is no dictionary (with the readers' log lines).
std::shared_ptr<const PlistValue> definitionOf(const std::string& file) {
    // The full path is the cache key, so different names that resolve to the same path share one
    // parsed dictionary.
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        std::string text;
        FileUtils::instance().readFile(file, text); // for its log line
        return nullptr;
    }
    return definitions().get(path,
                             [&](const std::string& text) -> std::shared_ptr<const PlistValue> {
                                 std::string why;
                                 PlistValue parsed = parsePlist(text, &why);
                                 if (!parsed.exists()) {
                                     ENG_WARN("Plist", "%s: %s", file.c_str(), why.c_str());
                                     return nullptr;
                                 }
                                 // No log line is written here for a valid plist whose root is
                                 // something else; initWithFile reports the null result.
                                 if (!parsed.isDict()) return nullptr;
                                 return std::make_shared<const PlistValue>(std::move(parsed));
                             });
}
} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createAutoreleased(new ParticleSystem,
                              [&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithDictionary(const PlistValue& dictionary,
                                                     const std::string& folder) {
    return createAutoreleased(new ParticleSystem, [&](ParticleSystem* p) {
        return p->initWithDictionary(dictionary, folder);
    });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    return createAutoreleased(new ParticleSystem,
                              [&](ParticleSystem* p) { return p->initWithTotalParticles(count); });
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    setTotalParticles(count);
    particles_.clear();
    active_ = true;
    elapsed_ = emitCounter_ = 0;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    // Holding the shared pointer keeps the dictionary alive until the settings are copied, even if
    // a purge empties the cache meanwhile.
    const std::shared_ptr<const PlistValue> dictionary = definitionOf(plistFile);
    if (!dictionary) {
        ENG_WARN(kTag, "cannot read the particle file \"%s\"", plistFile.c_str());
        return false;
    }
    // Must be set before initWithDictionary, which uses it in its log lines and in the key of an
    // unnamed embedded picture.
    plistFile_ = plistFile;
    return initWithDictionary(*dictionary, folderOf(plistFile));
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& folder) {
    if (!d.isDict()) return false;
    int total = d.getInt("maxParticles");
    // setTotalParticles clamps as well; checking here lets an out-of-range file be reported. A
    // file asking for 12000 ends up with 10000.
    if (total < 0 || total > kMaxParticles) {
        ENG_WARN(kTag, "%d particles is out of range: keeping %d", total, kMaxParticles);
        total = std::clamp(total, 0, kMaxParticles);
    }
    if (!initWithTotalParticles(total)) return false;

    angle_ = d.getFloat("angle");
    angleVar_ = d.getFloat("angleVariance");
    duration_ = d.getFloat("duration", kDurationInfinity);
    // The blend is stored only as requested. It is resolved by updateBlend at the end, once the
    // picture is known.
    requestedBlend_ = {uint32_t(d.getInt("blendFuncSource", int(gl::kOne))),
                       uint32_t(d.getInt("blendFuncDestination", int(gl::kOneMinusSrcAlpha)))};
    startColor_ = colorFrom(d, "startColor");
    startColorVar_ = colorFrom(d, "startColorVariance");
    endColor_ = colorFrom(d, "finishColor");
    endColorVar_ = colorFrom(d, "finishColorVariance");
    startSize_ = d.getFloat("startParticleSize");
    startSizeVar_ = d.getFloat("startParticleSizeVariance");
    endSize_ = d.getFloat("finishParticleSize");
    endSizeVar_ = d.getFloat("finishParticleSizeVariance");
    // The file's source position places the emitter, as the engine always did.
    setPosition(d.getFloat("sourcePositionx"), d.getFloat("sourcePositiony"));
    posVar_ = {d.getFloat("sourcePositionVariancex"), d.getFloat("sourcePositionVariancey")};
    startSpin_ = d.getFloat("rotationStart");
    startSpinVar_ = d.getFloat("rotationStartVariance");
    endSpin_ = d.getFloat("rotationEnd");
    endSpinVar_ = d.getFloat("rotationEndVariance");
    const int type = d.getInt("positionType");
    // A number other than 1 or 2 falls back to Free.
    positionType_ = type == 1   ? PositionType::Relative
                    : type == 2 ? PositionType::Grouped
                                : PositionType::Free;
    mode_ = d.getInt("emitterType") == 1 ? Mode::Radius : Mode::Gravity;
    // Only the chosen mode's keys are read. The other mode's fields keep what they held, which
    // matters if the mode is switched later through setEmitterMode.
    if (mode_ == Mode::Gravity) {
        gravity_ = {d.getFloat("gravityx"), d.getFloat("gravityy")};
        speed_ = d.getFloat("speed");
        speedVar_ = d.getFloat("speedVariance");
        radialAccel_ = d.getFloat("radialAcceleration");
        radialAccelVar_ = d.getFloat("radialAccelVariance");
        tangentialAccel_ = d.getFloat("tangentialAcceleration");
        tangentialAccelVar_ = d.getFloat("tangentialAccelVariance");
        rotationIsDir_ = d.getBool("rotationIsDir");
    } else {
        // The file's maximum is where a particle starts and its minimum is where it ends. A
        // minRadius of -1 equals kStartRadiusEqualToEndRadius and keeps the radius constant.
        startRadius_ = d.getFloat("maxRadius");
        startRadiusVar_ = d.getFloat("maxRadiusVariance");
        endRadius_ = d.getFloat("minRadius");
        endRadiusVar_ = d.getFloat("minRadiusVariance");
        rotatePerSecond_ = d.getFloat("rotatePerSecond");
        rotatePerSecondVar_ = d.getFloat("rotatePerSecondVariance");
    }
    life_ = d.getFloat("particleLifespan");
    lifeVar_ = d.getFloat("particleLifespanVariance");
    // Without an explicit rate, emission is set to fill the emitter in one lifespan: 200 particles
    // living 4 seconds give 50 per second. A lifespan of 0 gives rate 0, and update then emits
    // nothing.
    emissionRate_ = d.has("emissionRate") ? d.getFloat("emissionRate")
                    : life_ > 0           ? float(totalParticles_) / life_
                                          : 0;

    // The picture: the named file (next to the particle file first), else the
    // embedded one, kept in the texture cache under the name.
    const std::string name(d.getString("textureFileName"));
    Texture* texture = nullptr;
    TextureCache& cache = TextureCache::instance();
    FileUtils& files = FileUtils::instance();
    if (!name.empty()) {
        std::vector<std::string> paths;
        // An absolute name is not joined to the folder. For folder "particles/" and name "a.png",
        // "particles/a.png" is tried before "a.png".
        if (!folder.empty() && name[0] != '/') paths.push_back(folder + name);
        paths.push_back(name);
        for (const std::string& path : paths) {
            if (files.isFileExist(path)) {
                texture = cache.addImage(path);
                if (texture) break;
            }
        }
        // An embedded picture is cached under its plain name further down, so a later emitter
        // naming the same picture finds it here without decoding it again.
        if (!texture) texture = cache.textureForKey(name);
    }
    const std::string_view embedded = d.getString("textureImageData");
    if (!texture && !embedded.empty()) {
        std::vector<unsigned char> bytes, inflated;
        if (!decodeBase64(embedded, bytes)) {
            ENG_WARN(kTag, "the embedded picture of \"%s\" is not base64", plistFile_.c_str());
        } else {
            // The bytes are replaced only when inflating succeeds. Otherwise they go to the
            // decoder as they are, which also covers an embedded picture that was never
            // compressed.
            if (looksCompressed(bytes.data(), bytes.size()) &&
                inflateBytes(bytes.data(), bytes.size(), inflated))
                bytes.swap(inflated);
            Image image = Image::decode(bytes);
            if (!image.empty()) {
                const std::string key = !name.empty() ? name : plistFile_ + "#picture";
                texture = cache.addImage(std::move(image), key);
            } else {
                ENG_WARN(kTag, "the embedded picture of \"%s\" cannot be read", plistFile_.c_str());
            }
        }
    }
    // A missing picture does not fail the init: the emitter still runs and counts its particles,
    // and setTexture can supply a picture later.
    if (!texture)
        ENG_WARN(kTag, "particles \"%s\" have no picture (\"%s\"): nothing is drawn",
                 plistFile_.c_str(), name.c_str());
    texture_ = texture;
    updateBlend();
    return true;
}

// Shrinking drops particles from the end of the list at once. Reserving the full count means that
// addParticle, which stops at the limit, does not reallocate while emitting.
void ParticleSystem::setTotalParticles(int count) {
    totalParticles_ = std::clamp(count, 0, kMaxParticles);
    if (int(particles_.size()) > totalParticles_) particles_.resize(size_t(totalParticles_));
    particles_.reserve(size_t(totalParticles_));
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
    updateBlend();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    requestedBlend_ = blend;
    updateBlend();
}

// Starts again from the requested blend each time, so replacing a premultiplied picture with a
// straight one brings the requested straight blend back. With no picture the premultiplied case is
// assumed. Must run after each change to texture_ or requestedBlend_.
void ParticleSystem::updateBlend() {
    blend_ = requestedBlend_;
    const bool premultipliedPicture = !texture_ || texture_->hasPremultipliedAlpha();
    if (premultipliedPicture && blend_ == BlendFunc::straightAlpha())
        blend_ = BlendFunc::premultipliedAlpha();
    // Colours are premultiplied unless the blend multiplies by the source alpha itself.
    opacityModifyRGB_ = blend_.src != gl::kSrcAlpha;
}

// --- running -------------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    // The emitter is scheduled only between entering and exiting. Outside that its particles stand
    // still unless update is called directly.
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Particles are marked dead, not erased, so they still count towards isFull until the next update
// removes them. Because update emits before it removes, an emitter that was full emits nothing in
// that first step.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    for (Particle& p : particles_)
        p.timeToLive = 0;
}

// Elapsed time jumps to the duration, so for an endless emitter elapsed() reads -1 afterwards.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// The order and number of random draws are part of the behaviour: a seeded run repeats only if
// they stay the same. The braced lists below matter for this, since C++ evaluates their elements
// left to right, which it does not promise for function arguments.
void ParticleSystem::addParticle() {
    if (isFull()) return;
    Random& r = Random::instance();
    auto r11 = [&r] { return r.nextSigned(); };
    Particle p;
    // A large variance can push the life below zero: life 1, variance 2 and a draw of -0.9 give
    // -0.8, which becomes 0.
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * r11());
    p.pos = {sourcePosition_.x + posVar_.x * r11(), sourcePosition_.y + posVar_.y * r11()};
    const Color4F start{clamp01(startColor_.r + startColorVar_.r * r11()),
                        clamp01(startColor_.g + startColorVar_.g * r11()),
                        clamp01(startColor_.b + startColorVar_.b * r11()),
                        clamp01(startColor_.a + startColorVar_.a * r11())};
    const Color4F end{clamp01(endColor_.r + endColorVar_.r * r11()),
                      clamp01(endColor_.g + endColorVar_.g * r11()),
                      clamp01(endColor_.b + endColorVar_.b * r11()),
                      clamp01(endColor_.a + endColorVar_.a * r11())};
    // A particle without a life dies at the next step and changes nothing meanwhile.
    const float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    // Rates are per second of life. With a life of 2 seconds, inv is 0.5, so alpha going from 1 to
    // 0 changes by -0.5 each second.
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};
    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * r11());
    p.size = startSize;
    // An end size of -1 means "same as the start": deltaSize stays 0 and no random number is
    // drawn, so this setting also shifts the random sequence that follows.
    if (endSize_ != kStartSizeEqualToEndSize) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * r11());
        p.deltaSize = (endSize - startSize) * inv;
    }
    const float startSpin = startSpin_ + startSpinVar_ * r11();
    const float endSpin = endSpin_ + endSpinVar_ * r11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    // Remembers where the node's origin was at birth, in world or parent space, so that
    // drawPosition can undo later movement of the emitter. Grouped particles need no such anchor.
    if (positionType_ == PositionType::Free)
        p.startPos = nodeToWorldTransform().apply(Vec2{});
    else if (positionType_ == PositionType::Relative)
        p.startPos = nodeToParentTransform().apply(Vec2{});
    const float a = degreesToRadians(angle_ + angleVar_ * r11());
    if (mode_ == Mode::Gravity) {
        const float s = speed_ + speedVar_ * r11();
        // dir is a velocity, not a unit vector: angle 90 with speed 100 gives about (0, 100) units
        // per second.
        p.dir = Vec2{std::cos(a), std::sin(a)} * s;
        p.radialAccel = radialAccel_ + radialAccelVar_ * r11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * r11();
        // Stored negated because draw negates the rotation again. It is set only at birth: the
        // picture does not follow a path that bends later, while the change from the spin settings
        // still applies.
        if (rotationIsDir_) p.rotation = -radiansToDegrees(p.dir.angle());
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * r11();
        const float endRadius = endRadius_ == kStartRadiusEqualToEndRadius
                                    ? startRadius
                                    : endRadius_ + endRadiusVar_ * r11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Despite its name, this field holds radians per second, matching p.angle, which is in
        // radians too.
        p.degreesPerSecond = degreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * r11());
    }
    particles_.push_back(p);
}

// Emission comes before ageing, so a particle born in this step is already aged and moved by the
// whole dt.
void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        // This is the interval between two particles, not a rate: 50 per second gives 0.02
        // seconds. A dt of 0.05 then emits two and carries about 0.01 over to the next step.
        const float rate = 1.0f / emissionRate_;
        // Time is not saved up while the emitter is full; otherwise a burst would follow as soon
        // as places became free.
        if (!isFull()) emitCounter_ += dt;
        while (!isFull() && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // The test comes after emitting, so a duration of 0 still emits during one step before
        // stopping.
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swapped with the last: the order stays the same from run to run.
            p = particles_.back();
            // The slot now holds a particle that has not been stepped yet, so i must not advance.
            // The reference p must not be used after the pop, since the dead particle may have
            // been the last one.
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            // Radial points from the node's origin to the particle, and tangential is that turned
            // a quarter: (1, 0) gives (0, 1). Both are taken from the position before this step's
            // move.
            Vec2 radial = p.pos.normalized();
            Vec2 tangential{-radial.y, radial.x};
            radial = radial * p.radialAccel;
            tangential = tangential * p.tangentialAccel;
            // The velocity is updated first and the new velocity then moves the particle; swapping
            // the two lines would change the paths.
            p.dir += (radial + tangential + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt around the node's origin in each step, replacing the one
            // given at birth. The minus signs put angle 0 on the left: radius 50 gives (-50, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Only stopSystem clears active_, so an endless emitter gets here only after being stopped
    // explicitly.
    if (particles_.empty() && !active_ && autoRemoveOnFinish_ && parent()) {
        unscheduleUpdate();
        // Kept until the frame ends: this may be running inside its own update.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// Maps the birth anchor back through the current transform, so the drawing transform cancels the
// emitter's movement. An emitter that was at world x 100 and has moved to 130 gives an offset of
// -30, which lands at 100 again. The particle's own offset p.pos is not anchored this way, so it
// still follows the emitter's current rotation and scale.
Vec2 ParticleSystem::drawPosition(const Particle& p, const AffineTransform& nodeToWorld) const {
    switch (positionType_) {
    case PositionType::Free:
        // Born where the emitter was in the world; it stays there.
        return p.pos + nodeToWorld.inverted().apply(p.startPos);
    case PositionType::Relative:
        return p.pos + nodeToParentTransform().inverted().apply(p.startPos);
    case PositionType::Grouped:
        break;
    }
    return p.pos;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!texture_ || particles_.empty()) return;
    const Color3B dc = displayedColor();
    const float opacity = displayedOpacity() / 255.0f;
    DrawState state;
    state.texture = texture_;
    state.blend = blend_;
    const float z = globalZOrder();
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        const Vec2 at = drawPosition(p, nodeToWorld);
        const float a = clamp01(p.color.a) * opacity;
        // Colour is multiplied by the final alpha, node opacity included, only when the blend does
        // not do so itself; doing both would darken translucent particles.
        const float k = opacityModifyRGB_ ? a : 1.0f;
        const Color4B color =
            Color4F{clamp01(p.color.r) * k * dc.r / 255.0f, clamp01(p.color.g) * k * dc.g / 255.0f,
                    clamp01(p.color.b) * k * dc.b / 255.0f, a}
                .toColor4B();
        // Invisible under the usual blends: nothing to draw.
        if (color.a == 0 && (blend_.src == gl::kSrcAlpha || opacityModifyRGB_) &&
            (blend_.dst == gl::kOne || blend_.dst == gl::kOneMinusSrcAlpha))
            continue;
        // The size is the full side of a square centred on the particle, so size 32 puts the
        // corners at 16 either way. The picture's proportions are not considered.
        const float h = p.size / 2;
        Quad q;
        q.tl = {{-h, h}, {0, 0}, color};
        q.bl = {{-h, -h}, {0, 1}, color};
        q.tr = {{h, h}, {1, 0}, color};
        q.br = {{h, -h}, {1, 1}, color};
        AffineTransform t = nodeToWorld * AffineTransform::translation(at.x, at.y);
        // Multiplied on the right, the rotation applies before the move, so the quad turns around
        // its own centre and not around the emitter.
        if (p.rotation != 0) t = t * AffineTransform::rotation(-degreesToRadians(p.rotation));
        renderer.addQuad(z, t, q, state);
    }
}

} // namespace eng
