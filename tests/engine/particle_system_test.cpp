/*
 * Runs particle systems loaded from small plist files in a temporary directory and checks their
 * emission, life cycle, movement, picture and blending. particleFile merges a test's keys over
 * defaults, write puts the result beside dot.png, and ParticleSystem::create loads it. Tests that
 * need a scene go through start and advance with frames; the others hold the system in a RefPtr
 * and call update themselves. The random generator is a shared instance, so it has to be seeded
 * before a system emits if a run is to repeat.
 */
#include "draw_fixtures.h"
#include "engine/base64.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using drawtest::picture;
using eng::Color4B;
using eng::ParticleSystem;
using eng::RefPtr;

// A particle file with the given keys over a set of defaults.
std::string particleFile(std::map<std::string, std::string> keys) {
    std::map<std::string, std::string> all = {
        {"maxParticles", "<integer>40</integer>"},
        {"duration", "<real>-1</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>40</real>"},
        {"speed", "<real>60</real>"},
        {"speedVariance", "<real>10</real>"},
        {"particleLifespan", "<real>1</real>"},
        {"particleLifespanVariance", "<real>0.2</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>0.5</real>"},
        {"startColorBlue", "<real>0.8</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>1</real>"},
        {"finishColorBlue", "<real>1</real>"},
        {"finishColorAlpha", "<real>0</real>"},
        {"startParticleSize", "<real>6</real>"},
        {"startParticleSizeVariance", "<real>2</real>"},
        {"finishParticleSize", "<real>2</real>"},
        {"sourcePositionx", "<real>0</real>"},
        {"sourcePositiony", "<real>0</real>"},
        {"sourcePositionVariancex", "<real>3</real>"},
        {"sourcePositionVariancey", "<real>0</real>"},
        {"rotationStart", "<real>0</real>"},
        {"rotationEnd", "<real>90</real>"},
        {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>-40</real>"},
        {"emitterType", "<integer>0</integer>"},
        {"positionType", "<integer>0</integer>"},
        {"blendFuncSource", "<integer>1</integer>"},
        {"blendFuncDestination", "<integer>771</integer>"},
        {"textureFileName", "<string>dot.png</string>"},
    };
    // Replaces a default or adds a key that has none, such as maxRadius. Values carry their own
    // type tag, because only the key gets wrapped below.
    for (auto& [k, v] : keys)
        all[k] = v;
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    // An empty value leaves the key out of the file, so passing "" takes a default away.
    for (auto& [k, v] : all)
        if (!v.empty()) xml += "<key>" + k + "</key>" + v;
    return xml + "</dict></plist>";
}

// A soft round dot, 8 x 8.
eng::Image dotPicture() {
    // The centre lies between pixels 3 and 4. Pixel (3, 3) is 0.71 away and gets 1 - 0.71 / 4.5 =
    // 0.84, stored as 214. The corner is 4.95 away and would go below zero, which the max stops
    // before the cast to an unsigned byte.
    return picture(8, 8, [](int x, int y) {
        const float dx = x - 3.5f, dy = y - 3.5f;
        const float a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy) / 4.5f);
        const uint8_t v = uint8_t(a * 255);
        // Equal channels make this white already multiplied by its alpha, which the blend function
        // test counts on.
        return Color4B(v, v, v, v);
    });
}

class ParticleSystemTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed for every test, without which the golden picture could not match. Tests
        // that compare runs seed again themselves.
        eng::Random::instance().setSeed(2024);
        ASSERT_TRUE(drawtest::writePicture(dir.file("dot.png"), dotPicture()));
    }
    void TearDown() override {
        // The cache is shared between tests, so pictures from this test's directory are dropped
        // here. RefPtr locals of the test body are gone by now and no longer hold a texture.
        eng::TextureCache::instance().removeUnusedTextures();
        EngineTest::TearDown();
    }
    std::string write(const std::string& name, std::map<std::string, std::string> keys = {}) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. An existing file of that name is overwritten.
        std::ofstream(dir.file(name)) << particleFile(std::move(keys));
        return dir.file(name);
    }
    // A running scene with the system at (x, y).
    ParticleSystem* start(const std::string& file, float x = 24, float y = 10) {
        eng::Scene* scene = runScene();
        ParticleSystem* p = ParticleSystem::create(file);
        if (!p) return nullptr;
        p->setPosition(x, y);
        // The scene holds the system from here on. The caller gets a plain pointer, so a test that
        // expects the system to leave the scene needs a RefPtr of its own.
        scene->addChild(p);
        return p;
    }
    testsupport::TempDir dir;
};

TEST_F(ParticleSystemTest, AfterHalfASecondItMatchesItsGoldenPicture) {
    ParticleSystem* p = start(write("fountain.plist"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->totalParticles(), 40);
    EXPECT_FLOAT_EQ(p->emissionRate(), 40.0f); // 40 particles over a 1 s life
    // Half a second at 40 particles a second gives 20. The shortest life is 1 - 0.2 = 0.8 s, so
    // none has died yet.
    frames(30);
    EXPECT_NEAR(p->particleCount(), 20, 1);
    drawtest::expectGolden(drawtest::renderTree(director().runningScene(), 48, 48),
                           "particles_half_second.png");
}

TEST_F(ParticleSystemTest, TheSameSeedRepeatsTheRunAndAnotherDoesNot) {
    auto run = [&](uint64_t seed) {
        // Seeding comes before create, so random numbers drawn while loading would repeat as well.
        eng::Random::instance().setSeed(seed);
        RefPtr<ParticleSystem> p = ParticleSystem::create(write("a.plist"));
        for (int i = 0; i < 20; ++i)
            p->update(1.0f / 60);
        std::vector<float> xs;
        for (const auto& particle : p->particles())
            xs.push_back(particle.pos.x);
        return xs;
    };
    const auto first = run(7);
    // Two empty runs would also compare equal, so the run must have produced particles first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(ParticleSystemTest, FiniteSystemsStopAndRemoveThemselves) {
    ParticleSystem* p = start(write("burst.plist", {{"duration", "<real>0.2</real>"},
                                                    {"particleLifespanVariance", "<real>0</real>"},
                                                    {"particleLifespan", "<real>0.5</real>"}}));
    ASSERT_TRUE(p);
    p->setAutoRemoveOnFinish(true);
    // Leaving the parent gives up the scene's hold, and the checks after that still read p.
    RefPtr<ParticleSystem> keep(p);
    frames(6);
    EXPECT_TRUE(p->isActive());
    const int emitted = p->particleCount();
    EXPECT_GT(emitted, 0);
    frames(12); // past 0.2 s: no more emitting
    EXPECT_FALSE(p->isActive());
    // The rate is 40 / 0.5 = 80 a second, so 0.2 s allows 16 particles, plus one for rounding. The
    // oldest is 0.3 s old here and lives 0.5 s, so the system must still have its parent.
    EXPECT_LE(p->particleCount(), int(0.2f * p->emissionRate()) + 1);
    EXPECT_TRUE(p->parent());
    frames(40); // the last particle is gone: it leaves its parent
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(ParticleSystemTest, StopKeepsTheLivingAndResetStartsAgain) {
    ParticleSystem* p =
        start(write("loop.plist", {{"particleLifespanVariance", "<real>0</real>"}}));
    // A quarter of a second at 40 a second gives about 10 particles. With no lifespan variance
    // each lives a full second, so the single frame after the stop cannot kill one.
    frames(15);
    const int living = p->particleCount();
    EXPECT_GT(living, 5);
    p->stopSystem();
    frames(1);
    EXPECT_EQ(p->particleCount(), living); // none died yet, none was born
    // 70 frames are about 1.17 s, longer than the one second life.
    frames(70);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->parent()); // not auto-removing
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    frames(10);
    EXPECT_GT(p->particleCount(), 3);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheSource) {
    // The variances of radius, lifespan and source are zero, so a particle's distance depends on
    // its age alone. The angle may still vary, since it does not change the distance.
    RefPtr<ParticleSystem> p = ParticleSystem::create(
        write("ring.plist", {{"emitterType", "<integer>1</integer>"},
                             {"maxRadius", "<real>20</real>"},
                             {"maxRadiusVariance", "<real>0</real>"},
                             {"minRadius", "<real>10</real>"},
                             {"rotatePerSecond", "<real>180</real>"},
                             {"particleLifespanVariance", "<real>0</real>"},
                             {"sourcePositionVariancex", "<real>0</real>"}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->emitterMode(), ParticleSystem::Mode::Radius);
    for (int i = 0; i < 30; ++i)
        p->update(1.0f / 60);
    ASSERT_GT(p->particleCount(), 0);
    for (const auto& particle : p->particles()) {
        // The radius moves from 20 to 10 over the life: at 1 - timeToLive seconds of age.
        const float age = 1 - particle.timeToLive;
        // With 0.75 s left the age is 0.25 and the distance 17.5. One frame moves the radius by
        // about 0.17, so the tolerance also catches an age that is a frame off.
        EXPECT_NEAR(particle.pos.length(), 20 - 10 * age, 0.05f);
    }
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhatParticlesFollow) {
    struct Case {
        int type;
        bool followsEmitter, followsParent;
    };
    for (Case c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, true}}) {
        // Seeded again for each case, so all three start from the same random numbers.
        eng::Random::instance().setSeed(5);
        RefPtr<eng::Node> parent = eng::Node::create();
        // Without speed and gravity the particles stay where they were born. No update runs
        // between the measurements either, so a shift can only come from the transforms.
        RefPtr<ParticleSystem> p = ParticleSystem::create(write(
            "types.plist", {{"positionType", "<integer>" + std::to_string(c.type) + "</integer>"},
                            {"gravityy", "<real>0</real>"},
                            {"speed", "<real>0</real>"},
                            {"speedVariance", "<real>0</real>"}}));
        parent->addChild(p.get());
        p->setPosition(10, 10);
        for (int i = 0; i < 5; ++i)
            p->update(1.0f / 60);
        ASSERT_GT(p->particleCount(), 0);
        // drawPosition gives the place in the node's own space under t, and applying t takes it to
        // the world. A particle that does not follow the emitter needs a drawPosition that cancels
        // the node's move.
        auto worldOfFirst = [&] {
            const eng::AffineTransform t = p->nodeToWorldTransform();
            return t.apply(p->drawPosition(p->particles()[0], t));
        };
        const eng::Vec2 before = worldOfFirst();
        p->setPosition(30, 10); // the emitter moves in its parent
        const eng::Vec2 afterEmitter = worldOfFirst();
        EXPECT_EQ(afterEmitter.nearly(before + eng::Vec2{20, 0}, 1e-3f), c.followsEmitter)
            << c.type;
        // Checked both ways: a particle that does not follow has to stay put, not just miss the
        // shift of 20.
        EXPECT_EQ(afterEmitter.nearly(before, 1e-3f), !c.followsEmitter) << c.type;
        parent->setPosition(0, 50); // the parent moves in the world
        const eng::Vec2 afterParent = worldOfFirst();
        EXPECT_EQ(afterParent.nearly(afterEmitter + eng::Vec2{0, 50}, 1e-3f), c.followsParent)
            << c.type;
    }
}

TEST_F(ParticleSystemTest, PicturesFromTheFileOrEmbeddedAndTheBlendFunction) {
    RefPtr<ParticleSystem> named = ParticleSystem::create(write("named.plist"));
    ASSERT_TRUE(named && named->texture());
    EXPECT_EQ(named->texture(), eng::TextureCache::instance().textureForKey(dir.file("dot.png")));
    EXPECT_EQ(named->blendFunc(), eng::BlendFunc::premultipliedAlpha());

    // The named file is not there: the embedded gzip picture is used.
    const std::vector<uint8_t> png = dotPicture().encode(eng::ImageFormat::Png);
    // compressBound reckons with the zlib wrapper, and the 32 extra bytes leave room for the
    // longer gzip one. A single deflate call can then finish the stream.
    std::vector<unsigned char> gz(compressBound(uLong(png.size())) + 32);
    z_stream zs{};
    // 31 is 15 + 16: the largest window, with a gzip header and trailer.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs.next_in = const_cast<Bytef*>(png.data());
    zs.avail_in = uInt(png.size());
    zs.next_out = gz.data();
    zs.avail_out = uInt(gz.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    // The picture data sits in a string element here, so the loader must take base64 text as well
    // as a data element.
    RefPtr<ParticleSystem> embedded = ParticleSystem::create(write(
        "embedded.plist",
        {{"textureFileName", "<string>inside.png</string>"},
         {"textureImageData", "<string>" + eng::encodeBase64(gz.data(), gz.size()) + "</string>"},
         {"blendFuncSource", "<integer>770</integer>"},
         {"blendFuncDestination", "<integer>1</integer>"}}));
    ASSERT_TRUE(embedded && embedded->texture());
    EXPECT_EQ(embedded->texture()->pixelsWide(), 8);
    // An embedded picture is cached under the bare name from the file, while one read from disk is
    // cached under its full path, as checked for dot.png above.
    EXPECT_EQ(embedded->texture(), eng::TextureCache::instance().textureForKey("inside.png"));
    EXPECT_EQ(embedded->blendFunc(), eng::BlendFunc::additive());
    EXPECT_FALSE(embedded->isOpacityModifyRGB());

    // The straight normal blend on a premultiplied picture becomes the premultiplied one.
    named->setBlendFunc(eng::BlendFunc::straightAlpha());
    EXPECT_EQ(named->blendFunc(), eng::BlendFunc::premultipliedAlpha());

    // A lost picture still gives a system, with a null texture, while a lost particle file gives
    // none. The capture starts before both so that it sees either message.
    testsupport::LogCapture log;
    RefPtr<ParticleSystem> bare = ParticleSystem::create(
        write("bare.plist", {{"textureFileName", "<string>lost.png</string>"}}));
    ASSERT_TRUE(bare); // it runs, and draws nothing
    EXPECT_EQ(bare->texture(), nullptr);
    EXPECT_TRUE(log.contains("have no picture"));
    EXPECT_EQ(ParticleSystem::create(dir.file("none.plist")), nullptr);
    EXPECT_TRUE(log.contains("cannot read the particle file"));
}

} // namespace
