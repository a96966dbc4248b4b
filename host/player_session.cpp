/*
 * Connects the engine's global objects to one play session, drives them frame by frame and takes
 * them down again. start() must come first, since the input and background calls use the
 * application and the Java side it makes. After that the host alternates input with one of the two
 * tick() forms, and the end handler raises ended_ when the library wants to stop. The director,
 * the clock and the other engine objects are shared by the whole process, so two sessions at once
 * would overwrite each other's setup.
 */
#include "host/player_session.h"

#include "engine/application.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/file_utils.h"
#include "engine/frame_renderer.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/kv_layer_json_preload.h"
#include "host/application_factory.h"
#include "platform/java_side.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_time.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace host {
namespace {

// What the phone's application reports as its package.
constexpr const char* kPackage = "kv.ballgame";

// Entry i of the three lists belongs to the same finger, the form in which the view takes touches.
void split(std::span<const Finger> fingers, std::vector<intptr_t>& ids, std::vector<float>& xs,
           std::vector<float>& ys) {
    for (const Finger& f : fingers) {
        ids.push_back(f.id);
        xs.push_back(f.pixel.x);
        ys.push_back(f.pixel.y);
    }
}

} // namespace

PlayerSession::PlayerSession(Settings settings) : settings_(std::move(settings)) {}

PlayerSession::~PlayerSession() {
    // start() sets started_ just before launching, so a failed launch is taken down too, while a
    // start that stopped at a missing folder returns here.
    if (!started_) return;
    // Everything the library made goes before the process does, so the store
    // is flushed and leak checks see a clean end.
    eng::Director& director = eng::Director::instance();
    director.reset();
    eng::FrameRenderer::instance().detach();
    KVUtils::setJavaSide(nullptr);
    KVUtils::resetBridge();
    eng::AudioEngine::instance().stopAll();
    eng::AudioEngine::instance().setOutput(nullptr);
    // Reset by hand: as a member the application would otherwise go after this body, when the
    // store is already closed.
    app_.reset();
    eng::UserDefaults::closeInstance();
    director.reset();
}

bool PlayerSession::start(std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(settings_.assetDir, ec)) {
        error = "the asset folder \"" + settings_.assetDir + "\" is not there";
        return false;
    }

    eng::Clock& clock = eng::Clock::instance();
    clock.setMode(eng::Clock::Mode::Fixed);
    clock.reset();
    if (!settings_.fixedClock) clock.setMode(eng::Clock::Mode::Monotonic);
    eng::Director& director = eng::Director::instance();
    director.reset();

    // Folders: assets to read, and the data folder with the store, the
    // temporary folder and the album under it.
    eng::FileUtils& files = eng::FileUtils::instance();
    // Absolute paths keep pointing at the same folders if the working directory changes later.
    files.setAssetRoot(fs::absolute(settings_.assetDir, ec).string());
    if (!settings_.dataDir.empty()) {
        fs::create_directories(settings_.dataDir, ec);
        std::string data = fs::absolute(settings_.dataDir, ec).string();
        files.setFolderPath(eng::FileUtils::Folder::Writable, data);
        files.setFolderPath(eng::FileUtils::Folder::Temporary, (fs::path(data) / "temp").string());
        files.setFolderPath(eng::FileUtils::Folder::Album, (fs::path(data) / "album").string());
    }
    // Without a dataDir the folders stay as FileUtils has them; an empty writable path is what
    // stops the start.
    if (files.writablePath().empty()) {
        error = "the data folder \"" + settings_.dataDir + "\" cannot be made";
        return false;
    }
    ENG_LOG("game", "data folder %s", files.writablePath().c_str());

    // Sound: noted for the script, heard when the window has a device.
    sounds_ = std::make_shared<SoundLog>(settings_.soundDevice);
    eng::AudioEngine::instance().setOutput(sounds_);

    // All three generators get the same seed, or a run could not be repeated. srand takes an
    // unsigned, so where that has 32 bits a seed of 4294967297 reaches it as 1.
    eng::Random::instance().setSeed(settings_.seed);
    KVUtils::setRandomSeed(static_cast<int64_t>(settings_.seed));
    std::srand(static_cast<unsigned>(settings_.seed));

    java_ = std::make_shared<DesktopJavaSide>(
        DesktopJavaSide::Settings{settings_.width, settings_.height, settings_.monkey});
    KVUtils::setJavaSide(java_);

    director.view().setFrameSize(
        {static_cast<float>(settings_.width), static_cast<float>(settings_.height)});
    eng::FrameRenderer::instance().attach();
    // The handler keeps `this`, so the session has to stay at its address; the deleted copy
    // operations rule out moving it as well.
    director.setEndHandler([this] { ended_ = true; });

    app_ = makeApplication(settings_.testScene);
    app_->setSystemLanguage(eng::LanguageType::English);
    app_->setPackageIdentifier(kPackage);
    app_->prepareContext();
    // From here on the destructor has an application to take down, whether or not the launch
    // succeeds.
    started_ = true;
    if (!app_->launch()) {
        error = "the application did not launch";
        return false;
    }
    // The phone shows the first frame before any finger can reach it.
    tick();
    return true;
}

// start() calls this once itself, so frames() is already 1 when a first start succeeds.
void PlayerSession::tick() {
    // Background work (the preloader's workers, picture loads) is done before
    // each fixed frame, so a run gives the same frames every time.
    KVLayerJsonPreload::getInstance()->waitForWorkers();
    eng::TextureCache::instance().waitForAsyncLoads();
    eng::Director::instance().advanceFixedFrames(1);
    ++frames_;
}

// Does not wait for background loads, so a slow picture does not hold up this call, and the frame
// it appears in can differ from run to run.
void PlayerSession::tick(float seconds) {
    eng::Director::instance().tick(seconds);
    ++frames_;
}

void PlayerSession::touchesBegin(std::span<const Finger> fingers) {
    // A system dialog covers the game on the phone: new fingers land on it.
    if (java_->pending() && java_->pending()->isDialog()) return;
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    split(fingers, ids, xs, ys);
    eng::Director::instance().view().handleTouchesBegin(static_cast<int>(ids.size()), ids.data(),
                                                        xs.data(), ys.data());
}

void PlayerSession::touchesMove(std::span<const Finger> fingers) {
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    split(fingers, ids, xs, ys);
    eng::Director::instance().view().handleTouchesMove(static_cast<int>(ids.size()), ids.data(),
                                                       xs.data(), ys.data());
}

void PlayerSession::touchesEnd(std::span<const Finger> fingers) {
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    split(fingers, ids, xs, ys);
    eng::Director::instance().view().handleTouchesEnd(static_cast<int>(ids.size()), ids.data(),
                                                      xs.data(), ys.data());
}

// Both halves go out in one call, with no frame between them.
void PlayerSession::key(eng::KeyCode code) {
    eng::View& view = eng::Director::instance().view();
    view.handleKey(code, true);
    view.handleKey(code, false);
}

void PlayerSession::enterBackground() {
    // A repeated call does nothing, so the application and the Java side hear of each change once,
    // and leaving and coming back stay paired.
    if (inBackground_) return;
    inBackground_ = true;
    // Fingers are cancelled first, while the application has not yet been told that it is leaving.
    eng::Director::instance().view().cancelAllTouches();
    app_->enterBackground();
    java_->focusLost();
}

void PlayerSession::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    app_->enterForeground();
    java_->focusGained();
}

eng::Scene* PlayerSession::runningScene() const {
    return eng::Director::instance().runningScene();
}

eng::Image PlayerSession::frame() const {
    eng::Image image = eng::FrameRenderer::instance().readFrame();
    // Callers get a picture of the session's size even when nothing has been drawn.
    if (image.empty()) {
        image = eng::Image(settings_.width, settings_.height);
        image.fill({0, 0, 0, 255});
    }
    return image;
}

// Design points run y up and frame pixels y down, so the two must not be mixed; pixelsToDesign()
// goes the other way.
eng::Vec2 PlayerSession::designToPixels(eng::Vec2 point) const {
    return eng::Director::instance().view().designToFrame(point);
}

eng::Vec2 PlayerSession::pixelsToDesign(eng::Vec2 pixel) const {
    return eng::Director::instance().view().frameToDesign(pixel);
}

} // namespace host
