#pragma once
// The audio engine: plays sound files as numbered instances.
//
// Every play gives a new instance number (0, 1, 2 ... never reused) or
// kInvalidId when the file is missing or not a sound (with a log line).
// Instances keep time on the engine clock: a sound "plays" for its length
// whether or not a device is listening, so the headless player and tests hear
// exactly what a window would. The output (AudioOutput) is told of every
// start, stop, pause and volume change: by default a RecordingAudioOutput that
// writes them down; a host puts an AudioMixer behind its sound device instead.
//
// The engine thread calls `update()` every tick. A new instance is
// "initialising" until the first update hands it to the output as playing. An
// instance that reaches its end by itself is removed in update(), and its finish
// callback runs there, on the engine thread; an instance stopped by code never
// runs its finish callback.
//
// Volumes are in [0, 1]. The heard volume is the instance volume times the
// master effect volume, which applies to the instances it is set on (all but
// one excluded instance) and to instances played later with `underMaster`.
//
// Engine thread only.
#include "engine/audio_output.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip;
class FileUtils;

enum class AudioState { None = -1, Initialising = 0, Playing = 1, Paused = 2 };

class AudioEngine {
  public:
    static constexpr int kInvalidId = -1;
    static constexpr float kTimeUnknown = -1.0f;
    // More sounds at once than this is a leak, not a mix: further plays are refused.
    static constexpr int kMaxInstances = 32;

    using FinishCallback = std::function<void(int id, const std::string& file)>;

    static AudioEngine& instance();

    explicit AudioEngine(const FileUtils* files = nullptr); // null: the process-wide files
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Null puts back a fresh recording output.
    void setOutput(std::shared_ptr<AudioOutput> output);
    const std::shared_ptr<AudioOutput>& output() const { return output_; }

    // ---- instances ---------------------------------------------------------
    // `underMaster` false: the master effect volume does not apply to it (until
    // a later setMasterEffectVolume that does not exclude it).
    int play(std::string_view file, bool loop = false, float volume = 1.0f,
             bool underMaster = true);
    void stop(int id);
    void pause(int id);
    void resume(int id);
    void stopAll();
    void stopAllExcept(const std::vector<int>& keep);
    void pauseAll();
    void resumeAll();

    AudioState state(int id) const;
    bool isLoop(int id) const;
    void setLoop(int id, bool loop);
    // The instance's own volume (0 for no instance).
    float volume(int id) const;
    void setVolume(int id, float volume);
    // What is heard of it: its volume times its master factor.
    float heardVolume(int id) const;
    // Seconds, from the file's header; kTimeUnknown for no instance.
    float duration(int id) const;
    // Seconds since the start (within the current round for a loop); kTimeUnknown for no instance.
    float currentTime(int id) const;
    bool setCurrentTime(int id, float seconds);
    void setFinishCallback(int id, FinishCallback callback);
    // Live instance numbers, ascending.
    std::vector<int> instances() const;

    // ---- master effect volume -------------------------------------------------
    void setMasterEffectVolume(float volume, int excludedId = kInvalidId);
    float masterEffectVolume() const { return master_; }

    // ---- cache -----------------------------------------------------------------
    // Loads the file (header only) so a later play starts at once; false when missing or broken.
    bool preload(std::string_view file);
    bool isCached(std::string_view file) const;
    // Stops the file's instances (by code: no finish callbacks) and forgets it.
    void uncache(std::string_view file);
    void uncacheAll();

    // ---- the tick ----------------------------------------------------------------
    void update();

  private:
    struct Instance {
        std::string file;
        std::string path;
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        float volume = 1;
        float masterFactor = 1;
        AudioState state = AudioState::Initialising;
        int64_t durationMicros = 0;
        int64_t positionBase = 0; // micros played up to `since`
        int64_t since = 0;        // clock when it last started running
        FinishCallback onFinish;
    };

    std::shared_ptr<const AudioClip> clipFor(std::string_view file, std::string& path,
                                             std::string& why);
    Instance* find(int id);
    const Instance* find(int id) const;
    int64_t position(const Instance& instance) const; // micros since its start, unwrapped
    void stopInstance(int id);
    void notifyVolume(int id, const Instance& instance, float before);

    const FileUtils* files_;
    std::shared_ptr<AudioOutput> output_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache_; // by full path
    std::map<int, Instance> instances_;
    int nextId_ = 0;
    float master_ = 1;
    bool updating_ = false;
};

} // namespace eng
