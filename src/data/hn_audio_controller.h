#pragma once
// The keyed audio controller: the game plays sounds by key ("Common:button",
// "Spa:006"), never by file. A key's row of the sound table names its files
// (one chosen per play), its loop flag, volume, an optional start delay, an
// optional cut-off time and the keys that block it while they sound. The
// controller registers the files with the effect registry (KVUtils), plays the
// chosen one and keeps one record per key, driven by its own 0.1 s tick.
//
// A record's state: idle (preloaded), delayed (waiting for its start), timed
// (sounding, to be cut after `duration`), started (sounding or over). A delay or
// a duration is honoured to the next tick.
//
// `T` is the row type: `key`, `files`, `playMode`, `duration`, `delay`,
// `loop`, `blockingKeys`, `volume`, and a table `ConfigDataTemplate<T>`. The
// one instance is `Common::sound` (data/common_sound.h).
//
// Engine thread only.
#include "engine/ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

template <class T>
class HNAudioControllerT : public eng::Ref {
  public:
    struct ConParam {
        static constexpr int32_t kIdle = 0;
        static constexpr int32_t kDelayed = 1;
        static constexpr int32_t kTimed = 2;
        static constexpr int32_t kStarted = 3;

        // The id of the last effect started for the key (-1: none yet).
        int32_t effectId = -1;
        // Seconds left before a timed effect is cut.
        float duration = 0;
        // Seconds left before a delayed effect starts.
        float delay = 0;
        // Effect name of the last chosen file.
        std::string name = "none";
        bool loop = true;
        int32_t state = kIdle;
        float volume = 1.0f;
    };

    // The tick's key on the engine scheduler.
    static constexpr const char* kTickKey = "HNAudioControllerT::tick";
    static constexpr float kTickInterval = 0.1f;

    HNAudioControllerT() = default;
    // An autoreleased controller of its own (the game uses Common::sound).
    static HNAudioControllerT* create();

    // Plays the key with its row's settings; -1 for a key without a row.
    int play(const std::string& key);
    // Plays with the caller's settings (`row` null: the key's row). -1 when the
    // key has no row or a blocking key still sounds (nothing changes then);
    // otherwise the key's effect id after the request, which for a delayed
    // start is still that of the previous effect (-1 at first): do not attach
    // work to it.
    int play(const std::string& key, float duration, float delay, bool loop, const T* row,
             float volume);
    // Hands a file of the key to the music channel; a volume of -1 means the
    // row's. No record is made; loop, delay, duration and blocking keys do not apply.
    void playBackgroundMusic(const std::string& key, float volume = -1.0f);
    // Stops the key's effect and cancels its pending start or cut.
    void stop(const std::string& key);
    bool isPlaying(const std::string& key);
    // Registers the key's files without playing; a key without a row is ignored.
    void preloadOne(const std::string& key);

    // Stops every effect but those of the keys and the background music;
    // pending starts and cuts of the others are cancelled.
    void stopAllExcept(const std::vector<std::string>& keys);
    // The same for keys given one by one; a null ends the list.
    template <class First, class... More>
    requires std::is_convertible_v<First, const char*>
    void stopAllExcept(First first, More... more) { stopAllExcept(collect(first, more...)); }
    // Unloads every registered effect but the keys' files and forgets the
    // records of every other key, the file counts and the file-choice memory.
    void clearAllExcept(const std::vector<std::string>& keys);
    template <class First, class... More>
    requires std::is_convertible_v<First, const char*>
    void clearAllExcept(First first, More... more) { clearAllExcept(collect(first, more...)); }
    void clearAllExcept() { clearAllExcept(std::vector<std::string>{}); }

    // One file of the row (`row` null: the key's row) by its play mode:
    // "Order" cycles, "NoRepetitionRandom" never repeats the previous choice
    // when there is another file, anything else is plain random. Empty for a
    // key without a row.
    std::string getSoundFilePath(const std::string& key, const T* row);
    // The key's record, made with the initial values when missing.
    ConParam* getFreeConParam(const std::string& key);
    // The key's record or null (never makes one).
    const ConParam* findConParam(const std::string& key) const;
    // How many keys preloaded the file since the last clear-out (0: none).
    int fileRefCount(const std::string& file) const;
    bool isScheduled() const { return scheduled_; }

    // Appends the pieces between single-character delimiters, empty ones too;
    // a text without the delimiter (also "") gives one piece.
    static void split(const std::string& text, char delimiter, std::vector<std::string>& out);
    // The effect name of a file: after the last '/' up to the last '.'.
    static std::string effectNameOf(const std::string& file);

    // The periodic step (every 0.1 s, scheduled by the first play).
    void tick(float dt);

  protected:
    ~HNAudioControllerT() override;

  private:
    template <class... More>
    static std::vector<std::string> collect(const char* first, More... more) {
        std::vector<std::string> keys;
        for (const char* key : {first, static_cast<const char*>(more)...}) {
            if (!key) break;
            keys.emplace_back(key);
        }
        return keys;
    }
    void preloadRow(const std::string& key, const T& row);

    std::map<std::string, std::unique_ptr<ConParam>, std::less<>> conParams_;
    std::map<std::string, int, std::less<>> fileRefs_;
    std::map<std::string, int, std::less<>> lastIndex_;
    bool scheduled_ = false;
};
