/*
 * Makes up a run one command at a time: next() answers a wait, a goto or a randomly drawn action,
 * and nothing once the run is over. What it answers depends on the order of its tests and on a few
 * fields kept between calls, which track the pause that is due, the scene tour and the trip to the
 * map. Random choices all draw from one generator state, so adding or moving a draw changes what
 * follows for a given seed. Two memory readings taken at the map are kept for summary() and
 * memoryHeld(), which are meant for after the run.
 */
#include "host/monkey.h"

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/view.h"
#include "host/node_lookup.h"
#include "shell/game_number.h"
#include "shell/p_loader.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

// The sanitizers' allocator keeps its own count of the heap in use.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef KV_SANITIZER_ALLOCATOR
// From the sanitizer runtime's allocator interface (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace host {
namespace {

// Sizes counts_, which is indexed by the kind's value: a kind with a value above Goto's would need
// this raised before the monkey could play it.
constexpr int kKinds = static_cast<int>(CommandKind::Goto) + 1;
// The splash hands over to the welcome screen after three seconds.
constexpr int kSplashTicks = 4 * kTicksPerSecond;

// Null marks a kind the monkey does not play; summary() leaves such kinds out.
const char* kindName(CommandKind kind) {
    switch (kind) {
    case CommandKind::Tap:
        return "taps";
    case CommandKind::Press:
        return "presses";
    case CommandKind::Drag:
        return "drags";
    case CommandKind::Pinch:
        return "pinches";
    case CommandKind::Back:
        return "Back";
    case CommandKind::Menu:
        return "Menu";
    case CommandKind::Background:
        return "backgrounds";
    case CommandKind::Answer:
        return "answers";
    case CommandKind::Wait:
        return "waits";
    case CommandKind::Goto:
        return "gotos";
    default:
        return nullptr;
    }
}

// Goes depth first. A hidden node takes its whole subtree with it, while a node of empty size is
// only left out itself and its children are still looked at. The node passed in is not collected.
void collectShown(eng::Node* node, std::vector<eng::Node*>& out) {
    for (eng::Node* child : node->children()) {
        if (!child->isVisible()) continue;
        if (!child->contentSize().empty()) out.push_back(child);
        collectShown(child, out);
    }
}

} // namespace

Monkey::Monkey(PlayerSession& session, int actions, uint64_t seed, bool tour)
    : session_(session), total_(actions), state_(seed * 0x9e3779b97f4a7c15ULL + 1),
      counts_(kKinds, 0), tour_(tour) {
    // Only loaders that can create a scene are toured. With none the tour is switched off, which
    // also keeps gotoNext() from taking a remainder by zero.
    if (!tour_) return;
    for (const auto& [number, loader] : PLoader::loaders())
        if (loader && loader->getCreateSceneSelector())
            scenes_.push_back(Common::getGameName(number));
    if (scenes_.empty()) tour_ = false;
}

// The second number in statm is the resident part, counted in pages, hence the page size. Answers
// 0 when the file cannot be read.
size_t Monkey::residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

Command Monkey::gotoNext() {
    Command c;
    c.kind = CommandKind::Goto;
    c.file = "monkey";
    // actions_ is raised only after the command is made, so the action's own number is one more.
    c.line = actions_ + 1;
    // nextScene_ only ever grows and the remainder wraps it. With 5 scenes, the map trip after the
    // tour moves it from 5 to 6, so the next goto takes the scene at index 1.
    c.name = scenes_[nextScene_ % scenes_.size()];
    c.ticks = kGotoTicks;
    c.source = "goto " + c.name;
    ++nextScene_;
    sinceGoto_ = 0;
    return c;
}

size_t Monkey::heapBytes() {
#ifdef KV_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are not part of uordblks, so hblkhd is added to
    // count them.
    return info.uordblks + info.hblkhd;
#endif
}

// The trip is no action of its own: actions_ and counts_ stay as they are, and the line is that of
// the last action. Setting measuring_ makes the following call of next() answer the wait from
// settle().
Command Monkey::gotoMap() {
    Command c;
    c.kind = CommandKind::Goto;
    c.file = "monkey";
    c.line = actions_;
    c.name = Common::getGameName(kGameMap);
    c.ticks = kGotoTicks;
    c.source = "goto " + c.name + " (to measure the memory there)";
    measuring_ = 1;
    return c;
}

// A second at the map, for what it loads in the background and its entrance.
Command Monkey::settle() {
    Command c;
    c.kind = CommandKind::Wait;
    c.file = "monkey";
    c.line = actions_;
    c.ticks = kTicksPerSecond;
    c.source = "wait " + std::to_string(c.ticks) + "f";
    measuring_ = 2;
    return c;
}

// splitmix64: the same numbers everywhere, for any seed.
uint64_t Monkey::nextBits() {
    // Only the addition changes the state; the mixing below works on a copy, so each call is
    // exactly one step.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float Monkey::uniform(float lo, float hi) {
    // Keeps the top 53 bits, as many as a double holds exactly, giving a unit from 0 to just under
    // 1. Narrowing to float may round that up to 1, so `hi` itself can come out. A unit of 0.5
    // between 0.5 and 2.0 gives 1.25.
    double unit = static_cast<double>(nextBits() >> 11) / static_cast<double>(1ULL << 53);
    return lo + static_cast<float>(unit) * (hi - lo);
}

// A point on a random shown node (found now, in the scene as it is), or
// anywhere on the screen.
Target Monkey::somewhere() {
    Target target;
    target.kind = Target::Kind::Point;
    if (below(2) == 0) {
        std::vector<eng::Node*> nodes;
        if (eng::Scene* scene = session_.runningScene()) collectShown(scene, nodes);
        // A scene that shows no nodes falls through to a point anywhere on the screen.
        if (!nodes.empty()) {
            target.point = nodeCentre(nodes[static_cast<size_t>(below(int(nodes.size())))]);
            return target;
        }
    }
    const eng::View& view = eng::Director::instance().view();
    eng::Vec2 origin = view.visibleOrigin();
    eng::Size size = view.visibleSize();
    // Braces evaluate in order, so x is drawn before y; arguments of a plain function call would
    // not promise that, and the same seed could then give other points.
    target.point = {origin.x + uniform(0, size.width), origin.y + uniform(0, size.height)};
    return target;
}

Command Monkey::action() {
    Command c;
    c.file = "monkey";
    c.line = actions_ + 1;
    // The one-in-four draw happens only while something is pending. In the other three cases an
    // ordinary action is played with the dialog still waiting.
    if (session_.javaSide().pending() && below(4) == 0) {
        c.kind = CommandKind::Answer;
        switch (below(3)) {
        case 0:
            c.result = 1, c.text = "Y", c.source = "answer yes";
            break;
        case 1:
            c.result = 0, c.text = "N", c.source = "answer no";
            break;
        default:
            c.result = 0, c.source = "answer ok";
            break;
        }
        return c;
    }
    // The bounds below are running totals out of 100: 55 taps, 15 drags, 8 presses, 8 pinches, 6
    // Back, 4 Menu, 2 backgrounds and 2 waits. A roll of 84 is past 78 and under 86, so it is a
    // pinch.
    int roll = below(100);
    char text[160];
    if (roll < 55) {
        c.kind = CommandKind::Tap;
        c.from = somewhere();
        c.ticks = kTapTicks;
        // The text rounds the point to whole units; the command keeps the exact one.
        std::snprintf(text, sizeof text, "tap %.0f,%.0f", c.from.point.x, c.from.point.y);
    } else if (roll < 70) {
        c.kind = CommandKind::Drag;
        c.from = somewhere();
        c.to = somewhere();
        // below(26) gives 0 to 25, so a drag lasts 5 to 30 ticks; the other lengths are built the
        // same way.
        c.ticks = 5 + below(26);
        std::snprintf(text, sizeof text, "drag %.0f,%.0f %.0f,%.0f %df", c.from.point.x,
                      c.from.point.y, c.to.point.x, c.to.point.y, c.ticks);
    } else if (roll < 78) {
        c.kind = CommandKind::Press;
        c.from = somewhere();
        c.ticks = 12 + below(79);
        std::snprintf(text, sizeof text, "press %.0f,%.0f %df", c.from.point.x, c.from.point.y,
                      c.ticks);
    } else if (roll < 86) {
        c.kind = CommandKind::Pinch;
        c.from = somewhere();
        c.scale = uniform(0.5f, 2.0f);
        c.ticks = 10 + below(21);
        std::snprintf(text, sizeof text, "pinch %.0f,%.0f %.2f %df", c.from.point.x, c.from.point.y,
                      c.scale, c.ticks);
    } else if (roll < 92) {
        c.kind = CommandKind::Back;
        std::snprintf(text, sizeof text, "back");
    } else if (roll < 96) {
        c.kind = CommandKind::Menu;
        std::snprintf(text, sizeof text, "menu");
    } else if (roll < 98) {
        c.kind = CommandKind::Background;
        c.ticks = 6 + below(115);
        std::snprintf(text, sizeof text, "background %df", c.ticks);
    } else {
        c.kind = CommandKind::Wait;
        c.ticks = 30 + below(91);
        std::snprintf(text, sizeof text, "wait %df", c.ticks);
    }
    c.source = text;
    return c;
}

std::optional<Command> Monkey::next() {
    if (session_.hasEnded()) return std::nullopt;
    // Comes before everything else, so that no action falls on the splash. This wait is not
    // counted as an action and no pause follows it.
    if (tour_ && !started_) {
        started_ = true;
        Command splash;
        splash.kind = CommandKind::Wait;
        splash.file = "monkey";
        splash.ticks = kSplashTicks;
        splash.source = "wait " + std::to_string(kSplashTicks) + "f";
        return splash;
    }
    if (measuring_ == 1) return settle();
    if (measuring_ == 2) {
        measuring_ = 0;
        // A heap of 0 means "not measured yet", so the first reading goes to afterTour_ and the
        // second to atEnd_. After the first the run goes on below; the second ends it.
        Memory& memory = afterTour_.heap == 0 ? afterTour_ : atEnd_;
        memory.heap = heapBytes();
        memory.resident = residentBytes();
        if (&memory == &atEnd_) return std::nullopt;
    }
    // Tested before the total, so the last action also gets its pause, of 0 to 20 ticks.
    if (pauseNext_) {
        pauseNext_ = false;
        Command pause;
        pause.kind = CommandKind::Wait;
        pause.file = "monkey";
        pause.line = actions_;
        pause.ticks = below(21);
        pause.source = "wait " + std::to_string(pause.ticks) + "f";
        return pause;
    }
    if (actions_ >= total_) {
        // The closing trip is made only when there is a first reading to compare with. With 5
        // scenes the tour takes 5 gotos and 5 times 40 actions, 205 in all, so a run of 205 or
        // fewer ends without measuring.
        if (afterTour_.heap > 0 && atEnd_.heap == 0) return gotoMap();
        return std::nullopt;
    }
    Command c;
    if (tour_) {
        if (nextScene_ == scenes_.size() && sinceGoto_ >= kTourActions && afterTour_.heap == 0) {
            // Every scene had its first visit (and its last action is over).
            ++nextScene_; // from now on, every kHopEvery actions
            sinceGoto_ = 0;
            return gotoMap();
        }
        // The extra step above puts nextScene_ past the number of scenes, which is what switches
        // from 40 actions to 500 here. While the last scene has its first visit the two are equal,
        // and 40 still holds.
        const int every = nextScene_ <= scenes_.size() ? kTourActions : kHopEvery;
        if (nextScene_ == 0 || sinceGoto_ >= every) c = gotoNext();
    }
    // Relies on a fresh Command not being a Goto; otherwise no action would be drawn between the
    // scene changes.
    if (c.kind != CommandKind::Goto) {
        c = action();
        ++sinceGoto_;
    }
    // Gotos of the tour count towards the total just as drawn actions do.
    ++actions_;
    ++counts_[static_cast<size_t>(c.kind)];
    pauseNext_ = true;
    return c;
}

bool Monkey::check(const Command& command, std::string& why) {
    (void)command;
    // A game that has ended passes, since it need not have a running scene any more.
    if (session_.hasEnded()) return true;
    int down = eng::Director::instance().view().activeTouchCount();
    if (down != 0) {
        why = std::to_string(down) + " finger(s) still down after the action";
        return false;
    }
    if (!session_.runningScene()) {
        why = "no scene runs";
        return false;
    }
    return true;
}

std::string Monkey::summary() const {
    std::string text = "monkey: " + std::to_string(actions_) + " actions (";
    bool first = true;
    for (int k = 0; k < kKinds; ++k) {
        const char* name = kindName(static_cast<CommandKind>(k));
        // Kinds that were never played are left out as well, so the list holds no zeros.
        if (!name || counts_[size_t(k)] == 0) continue;
        text += (first ? "" : ", ") + std::to_string(counts_[size_t(k)]) + " " + name;
        first = false;
    }
    text += "), " + std::to_string(session_.javaSide().quitRequests()) + " quit request(s) ignored";
    if (afterTour_.heap > 0) {
        const auto mb = [](size_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
        char memory[256];
        std::snprintf(memory, sizeof memory,
                      "; at the map after visiting all %zu scenes %.1f MB in use (%.1f MB "
                      "resident)",
                      scenes_.size(), mb(afterTour_.heap), mb(afterTour_.resident));
        text += memory;
        if (atEnd_.heap > 0) {
            std::snprintf(
                memory, sizeof memory, ", at the end %.1f MB (%+.1f %%; %.1f MB resident)",
                mb(atEnd_.heap),
                100.0 *
                    (static_cast<double>(atEnd_.heap) / static_cast<double>(afterTour_.heap) - 1),
                mb(atEnd_.resident));
            text += memory;
        }
    }
    return text;
}

bool Monkey::memoryHeld(std::string& why) const {
    // A run that lacks either reading passes: one without a tour, one too short to finish it, or
    // one in which the game ended early.
    if (afterTour_.heap == 0 || atEnd_.heap == 0) return true;
    // Growth up to and including the limit passes: after 50 MB at the first reading, 55 MB is the
    // most allowed.
    const double limit = static_cast<double>(afterTour_.heap) * (1 + kMemoryGrowthLimit);
    if (static_cast<double>(atEnd_.heap) <= limit) return true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "the memory in use at the map grew from %.1f MB after visiting every scene to "
                  "%.1f MB at the end (more than %.0f %%)",
                  static_cast<double>(afterTour_.heap) / 1048576.0,
                  static_cast<double>(atEnd_.heap) / 1048576.0, kMemoryGrowthLimit * 100);
    why = text;
    return false;
}

} // namespace host
