#include "host/Monkey.h"

#include <expat.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/app/TransitionScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/Driver.h"
#include "host/Dump.h"
#include "design/Design.h"
#include "kit/ui/XTLayer.h"
#include "shell/GameApplication.h"
#include "treatment/TreatmentView.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr float kDesignWidth = 768, kDesignHeight = 1024;
// The screen the back key must always lead back to, and the ones in front of it (there
// the back key hands over to the host and the screen stays).
constexpr const char* kHome = "SelectionView";
constexpr const char* kFront[] = {"SplashActivity", "HelloWorld", "SelectionView"};
constexpr const char* kSplash = "SplashActivity";
constexpr const char* kExpectPrefix = "# expect scene ";
// Written where the monkey saw a drag outlive every finger; a replay checks it again.
constexpr const char* kExpectAtRest = "# expect at rest";
// How long after the last finger lifted every drag must be over (simulated seconds).
constexpr double kRestSeconds = 2.0;
// The share of a run's lines kept on the splash: it comes only once, at the start.
constexpr double kSplashShare = 0.09;
// Exit code of a run whose checks failed (the reason is in its failure file).
constexpr int kCheckFailed = 3;
constexpr int kBackPresses = 6;

// Prefers the registered class name and falls back to the node's type name. Screens are compared
// by this text, so kHome and kFront must be spelt as it comes out here.
std::string shownName() {
    Node* layer = sceneLayer(shownScene());
    if (!layer) return "";
    const std::string* cls = StateRegistry::instance().className(layer);
    return cls ? *cls : layer->typeName();
}

// While this holds, the shown scene is the incoming one although the old one may still be leaving,
// so callers put off judging the screen.
bool inTransition() {
    return Director::exists() && dynamic_cast<TransitionScene*>(Director::instance().runningScene()) != nullptr;
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What a strict XML reader says of the settings file; empty when all is well (or when
// there is no file yet).
std::string settingsFileProblem(const std::string& path) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (!fs::exists(path, ec)) return "";
    const std::string doc = readAll(path);
    XML_Parser p = XML_ParserCreate("UTF-8");
    std::string why;
    // The final 1 says the document ends here, so a file cut off in the middle is an error too,
    // and so is one that exists but is empty.
    if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
        why = std::string(XML_ErrorString(XML_GetErrorCode(p))) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(p));
    XML_ParserFree(p);
    return why;
}

// The visible sprites of the screen up, as rectangles in window points (clipped to the
// window), for taps and drags to aim at.
void collectTargets(const Node* node, Size win, std::vector<Rect>& out) {
    // A hidden node hides its whole subtree, so the walk stops here. A node that is merely
    // transparent or outside the window is left out below, but its children are still visited.
    if (!node->isVisible()) return;
    const Rect b = node->worldBoundingBox();
    const float x0 = std::max(0.0f, b.origin.x), y0 = std::max(0.0f, b.origin.y);
    const float x1 = std::min(win.width, b.origin.x + b.size.width), y1 = std::min(win.height, b.origin.y + b.size.height);
    // Slivers under one point are dropped, and so is whatever covers the whole window, since a
    // backdrop would draw taps to arbitrary places. A node at x = -20 and 50 wide is clipped to
    // 0..30 and kept with a width of 30.
    if (node->opacity() > 0 && x1 - x0 >= 1 && y1 - y0 >= 1 && !(x1 - x0 >= win.width && y1 - y0 >= win.height))
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    for (const Node* c : node->children()) collectTargets(c, win, out);
}

// The buttons the monkey takes to steer from screen to screen (design units), as a
// player reaches them. Past phase selection the back key leads to character selection.
struct Hop {
    const char* from;
    const char* to;
    float x, y;
};
constexpr Hop kHops[] = {
    {"SplashActivity", "HelloWorld", 398, 236},
    {"HelloWorld", "SelectionView", 370, 450},
    {"SelectionView", "Phase_Select", 310, 712},
    {"Phase_Select", "Phase1_View", 140, 650},
    {"Phase_Select", "Phase2_View", 380, 650},
    {"Phase_Select", "Phase3_View", 620, 650},
    {"Phase_Select", "Phase4_View", 250, 350},
    {"Phase_Select", "Design", 510, 350},
};
constexpr const char* kScreens[] = {"SplashActivity", "HelloWorld",  "SelectionView", "Phase_Select", "Phase1_View",
                                    "Phase2_View",    "Phase3_View", "Phase4_View",   "Design"};

// What still follows a finger on the screen up, or empty when its drags are at rest:
// no finger owns a drag, the screen reports none, no drag's loop sound is on and no
// sticker is held.
std::string dragStillHeld() {
    Node* layer = sceneLayer(shownScene());
    std::string why;
    auto add = [&](const std::string& what) { why += (why.empty() ? "" : ", ") + what; };
    if (auto* xt = dynamic_cast<XTLayer*>(layer)) {
        if (xt->holdingFinger() >= 0) add("finger " + std::to_string(xt->holdingFinger()) + " still owns a drag");
        if (xt->xtHoldsDrag()) add("the screen still reports a drag held");
        if (auto* tv = dynamic_cast<TreatmentView*>(xt)) {
            if (tv->loop_sound_on != 0) add("loop_sound_on is " + std::to_string(tv->loop_sound_on));
            if (!why.empty()) add("tool_state " + std::to_string(tv->tool_state));
        }
    } else if (auto* d = dynamic_cast<Design*>(layer)) {
        if (d->selected_sticker != 0) add("sticker " + std::to_string(d->selected_sticker) + " still follows a finger");
        if (d->touch_mode != 1) add("touch_mode is " + std::to_string(d->touch_mode));
    }
    return why;
}

// The lines the driver plays, made one at a time as it asks for them: when the driver
// wants line n + 1, line n has been played, so this is where the checks run.
class MonkeySource : public std::streambuf {
public:
    // Given lines mean a replay even when no replay file is named, which is how the shrinker uses
    // this. An empty list without a replay file would play at random, so the shrinker must never
    // pass one. The options are held by reference and must outlive the source.
    MonkeySource(const MonkeyOptions& o, uint64_t seed, std::vector<std::string> replay, std::ostream* journal)
        : o_(o), rng_(seed), replay_(std::move(replay)), replaying_(!o.replay.empty() || !replay_.empty()),
          journal_(journal) {}

    // Empty while every check holds.
    const std::string& failure() const { return failure_; }
    // Every screen that was up at some point, in the order first seen.
    const std::vector<std::string>& screens() const { return seen_; }
    long played() const { return played_; }
    // Lines played on each screen (the screen up when the line was made; a transition
    // counts for the screen it shows).
    const std::map<std::string, long>& linesPerScreen() const { return lines_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!failure_.empty()) return traits_type::eof();
        // Every frame is drawn, as on a screen: the renderer is half of what is tried.
        if (!started_ && Director::exists()) Director::instance().setDrawsEveryFrame(true);
        started_ = true;
        check();
        if (!failure_.empty()) return traits_type::eof();
        std::string line;
        if (!nextLine(line)) return traits_type::eof();
        // A failed expectation still goes into the script: its replay checks it again.
        if (journal_) *journal_ << line << '\n' << std::flush;
        if (!failure_.empty()) return traits_type::eof();
        if (Director::exists()) ++lines_[shownName()];
        last_ = line;
        current_ = line + "\n";
        // The line and its frames must be over in this time.
        alarm(static_cast<unsigned>(o_.lineSeconds));
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    // Keeps the first reason only; what follows may be a mere consequence, and playInChild derives
    // the kind of failure from this text.
    void fail(std::string why) {
        if (failure_.empty()) failure_ = std::move(why);
    }

    // Every line: the settings file and the sounds; the line asked to fail on.
    void check() {
        if (!o_.crashOn.empty() && !last_.empty() && last_.rfind(o_.crashOn, 0) == 0) std::abort();
        if (!o_.failOn.empty() && !last_.empty() && last_.rfind(o_.failOn, 0) == 0)
            fail("the line \"" + last_ + "\" was played (asked to fail on it)");
        if (std::string why = settingsFileProblem(o_.host.settingsFile); !why.empty())
            fail("the settings file is not well-formed XML: " + why);
        checkLoops();
        followFingers();
        // Seen while playing at random: the expectation goes into the script, where it
        // fails now and in every replay.
        if (!replaying_ && restProblem().size()) pending_.insert(pending_.begin(), kExpectAtRest);
    }

    // Which fingers the played line left down, and since when none has been.
    void followFingers() {
        if (last_.empty() || !Director::exists()) return;
        std::istringstream in(last_);
        std::string cmd, phase;
        in >> cmd;
        if (cmd == "touch") {
            in >> phase;
            int id;
            float x, y;
            while (in >> id >> x >> y) {
                if (phase == "began") down_.insert(id);
                else if (phase == "ended" || phase == "cancelled") down_.erase(id);
                if (id == 1 && phase == "began") firstDown_ = {x, y}, firstDownOn_ = shownName();
            }
            if (!down_.count(1)) firstDownOn_.clear();
        } else if (cmd == "frames" && down_.count(1) && !firstDownOn_.empty()) {
            // A first finger that took hold of something: the hands come back to that spot.
            if (firstDownOn_ == shownName() && !inTransition() && !dragStillHeld().empty()) {
                auto& spots = grabs_[firstDownOn_];
                if (spots.size() < 16 && std::find(spots.begin(), spots.end(), firstDown_) == spots.end())
                    spots.push_back(firstDown_);
            }
            firstDownOn_.clear();
            return;
        } else if (cmd != "tap" && cmd != "drag") {
            return;
        }
        if (down_.empty()) liftedAt_ = Director::instance().totalTime();
    }

    // Once every finger has been up long enough, what still holds a drag; else empty.
    std::string restProblem() const {
        if (!Director::exists() || !down_.empty() || inTransition()) return "";
        if (Director::instance().totalTime() - liftedAt_ < kRestSeconds) return "";
        std::string why = dragStillHeld();
        if (why.empty()) return "";
        return "a drag outlives its finger: " + std::to_string(kRestSeconds).substr(0, 3) +
               " s after every finger lifted, on " + shownName() + ", " + why;
    }

    // The checks a script carries; each holds now or the run fails.
    void expect(const std::string& line) {
        if (line == kExpectAtRest) {
            if (std::string why = restProblem(); !why.empty()) fail(why);
        } else if (line.rfind(kExpectPrefix, 0) == 0) {
            const std::string want = line.substr(std::strlen(kExpectPrefix));
            if (inTransition() || shownName() != want)
                fail("stuck screen: " + shownName() + " is up where the back keys should have led to " + want);
        }
    }

    // A looping effect belongs to the screen that was shown when it was first heard; once
    // another screen is up (no transition in between) it must have stopped.
    void checkLoops() {
        if (!Director::exists()) return;
        Scene* shown = shownScene();
        // A change of the shown scene opens a new screen number, also on a return to a screen seen
        // before. The names are kept by number because the failure text may need that of a screen
        // already gone.
        if (shown != lastShown_) {
            lastShown_ = shown;
            ++screen_;
            screenName_[screen_] = shownName();
            if (std::find(seen_.begin(), seen_.end(), screenName_[screen_]) == seen_.end())
                seen_.push_back(screenName_[screen_]);
        }
        // Rebuilding the map from the live effects forgets those that ended. An effect already
        // known keeps its first screen and a new one gets the current number: effect 7 first heard
        // on screen 2 stays at 2, and fails once screen 3 is up and settled.
        std::map<EffectId, long> still;
        for (EffectId id : AudioPlayer::instance().liveEffects()) {
            auto it = loops_.find(id);
            still[id] = it == loops_.end() ? screen_ : it->second;
        }
        loops_ = std::move(still);
        // The sounds are recorded before this return, so one that starts during a transition
        // belongs to the incoming screen, while those of the outgoing screen have until the end of
        // the transition to stop.
        if (inTransition()) return;
        for (auto& [id, screen] : loops_) {
            if (screen == screen_) continue;
            fail("a looping sound (effect " + std::to_string(id) + ") started on " + screenName_[screen] +
                 " plays on after it has gone (now " + screenName_[screen_] + ")");
        }
    }

    bool nextLine(std::string& line) {
        if (replaying_) {
            while (next_ < replay_.size()) {
                line = replay_[next_++];
                expect(line);
                return true;
            }
            return false;
        }
        if (!pending_.empty()) {
            line = pending_.front();
            pending_.erase(pending_.begin());
            expect(line);
            return true;
        }
        if (probing_) return probe(line);
        if (played_ >= o_.events) {
            // The last word: from wherever the play ended, back to character selection.
            if (finalProbeDone_) return false;
            finalProbeDone_ = true;
            startProbe();
            return probe(line);
        }
        ++played_;
        if (steer(line)) return true;
        line = randomLine();
        return true;
    }

    // The back key; from past character selection it must lead there, which the script
    // then checks once the change has played out.
    std::string backKey() {
        if (isDeep()) {
            pending_.push_back("wait 1.5");
            pending_.push_back(std::string(kExpectPrefix) + kHome);
        }
        return "key back";
    }

    // Spreads the run over the screens: after a while on one screen the monkey heads,
    // through the real buttons, for the screen it has played least. The splash comes
    // only once, so the run keeps its share there first.
    bool steer(std::string& line) {
        if (inTransition()) return false;
        const std::string here = shownName();
        if (here != visit_) {
            visit_ = here;
            visitStart_ = lines_[here];
            hops_ = 0;
            if (here == goal_) goal_.clear();
        }
        if (goal_.empty()) {
            if (holdingSplash()) return false;
            // A screen played more than its share is left soon; the others are given a
            // good while.
            long all = 0;
            for (const auto& [screen, n] : lines_) all += n;
            const bool overplayed = lines_[here] * static_cast<long>(std::size(kScreens)) > all + 50;
            if (lines_[here] - visitStart_ < (overplayed ? 10 : dwell_)) return false;
            goal_ = leastPlayed(here);
            hops_ = 0;
            goalSteps_ = 0;
            dwell_ = 80 + pick(80);
            if (goal_.empty()) return false;
            // A squeezed screen moves its buttons: the way is taken at full size.
            if (squeezed_) {
                squeezed_ = false;
                line = "host scale 100";
                return true;
            }
        }
        // A way that keeps leading elsewhere (a button that moved, a screen that sends the
        // monkey back) is given up, whatever screens it passed.
        if (++goalSteps_ > 24) {
            goal_.clear();
            visitStart_ = lines_[here];
            return false;
        }
        // A screen that will not let the monkey through keeps it a while longer.
        if (hops_++ >= 6) {
            goal_.clear();
            visitStart_ = lines_[here];
            return false;
        }
        // A squeezed or shrunken screen may hide the button: the host puts it back first.
        if (hops_ == 3) {
            squeezed_ = false;
            line = "host scale 100";
            return true;
        }
        if (hops_ == 4) {
            line = fmt("host surface %.0f %.0f", o_.host.frame.width, o_.host.frame.height);
            return true;
        }
        return hop(here, goal_, line);
    }

    bool holdingSplash() const {
        if (shownName() != kSplash) return false;
        // Its share of the lines the whole run will play, at the rate of lines per event so
        // far (every event is at least one line, which is all the first ones can tell).
        long all = 0;
        for (const auto& [screen, n] : lines_) all += n;
        const double perEvent = played_ > 0 ? std::max(1.0, static_cast<double>(all) / static_cast<double>(played_)) : 1.0;
        const double expected = perEvent * static_cast<double>(o_.events);
        return static_cast<double>(lines_.count(kSplash) ? lines_.at(kSplash) : 0) < kSplashShare * expected;
    }

    std::string leastPlayed(const std::string& here) const {
        std::string best;
        long fewest = 0;
        for (const char* s : kScreens) {
            if (s == here || std::string(s) == kSplash) continue;
            const auto it = lines_.find(s);
            const long n = it == lines_.end() ? 0 : it->second;
            if (best.empty() || n < fewest) best = s, fewest = n;
        }
        return best;
    }

    // One step from `here` towards `goal`.
    bool hop(const std::string& here, const std::string& goal, std::string& line) {
        auto tap = [&](const char* to) {
            for (const Hop& h : kHops) {
                if (here != h.from || std::string(to) != h.to) continue;
                pending_.push_back(fmt("tap %.1f %.1f", h.x, h.y));
                pending_.push_back("wait 3");
                line = "wait 1";
                return true;
            }
            return false;
        };
        const bool goalDeep = goal != kHome && goal != "HelloWorld";
        if (isDeep() && here != "Phase_Select") {
            line = backKey();
            return true;
        }
        if (here == "Phase_Select") {
            if (goalDeep) return tap(goal.c_str());
            line = backKey();
            return true;
        }
        if (here == kHome) {
            if (goal == "HelloWorld") {
                line = "key back";
                pending_.push_back("wait 1.5");
                return true;
            }
            return tap("Phase_Select");
        }
        if (here == "HelloWorld") return tap(kHome);
        if (here == kSplash) return tap("HelloWorld");
        return false;
    }

    // True for a screen not listed in kFront; an empty name counts as deep too.
    bool isDeep() const {
        const std::string name = shownName();
        return std::none_of(std::begin(kFront), std::end(kFront), [&](const char* f) { return name == f; });
    }

    // Whether the play was deep is settled once, at the start, because the back keys change the
    // screen while the probe runs.
    void startProbe() {
        probing_ = true;
        presses_ = 0;
        probeFromDeep_ = isDeep();
    }

    // Presses back (letting each screen change play out) until character selection is
    // up, and writes the expectation into the script; a screen that never gets there is
    // stuck. Not asked of the front screens, where back is the host's.
    bool probe(std::string& line) {
        const bool home = !inTransition() && shownName() == kHome;
        if (!probeFromDeep_ || home || presses_ >= kBackPresses) {
            probing_ = false;
            // Only the closing probe gets here, since the periodic one starts on deep screens
            // alone. With finalProbeDone_ set and nothing queued, nextLine() then returns false
            // and the run ends without an expectation.
            if (!probeFromDeep_) return nextLine(line);
            line = std::string(kExpectPrefix) + kHome;
            if (!home)
                fail("stuck screen: " + shownName() + " is up where the back keys should have led to " + kHome + " (" +
                     std::to_string(kBackPresses) + " pressed)");
            return true;
        }
        // One step of the probe is two lines, the key now and the wait from the queue. Then
        // nextLine() comes back here, so the screen is looked at again before another key is
        // pressed.
        ++presses_;
        line = "key back";
        pending_.push_back("wait 1.5");
        return true;
    }

    // Gives 0 to n - 1, and n must be at least 1. Each draw advances the generator, so adding or
    // removing one changes what a seed plays from there on; scripts already written are plain text
    // and do not depend on it.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

    // Text beyond 255 characters is cut off. The attribute counts the format as argument 1 because
    // the function is static; in an ordinary member it would be argument 2.
    static std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2))) {
        char buf[256];
        va_list ap;
        va_start(ap, f);
        std::vsnprintf(buf, sizeof buf, f, ap);
        va_end(ap);
        return buf;
    }

    // A point of the window, in design units: on a visible sprite most of the time.
    Vec2 target(bool anywhere) {
        Size win = Director::instance().winSize();
        std::vector<Rect> targets;
        if (!anywhere && shownScene()) collectTargets(shownScene(), win, targets);
        // While the run keeps its share on the splash, its one button is left alone, tested
        // as the splash tests it (in its parent's space: a squeeze may have made the
        // screen's own box meaningless).
        const Node* avoid = nullptr;
        if (holdingSplash())
            if (const auto* owner = StateRegistry::instance().owner(sceneLayer(shownScene())))
                for (const auto& w : owner->watches)
                    if (w.name == "play_picture" && w.nodeAt(0)) avoid = w.nodeAt(0);
        auto avoided = [&](Vec2 p) {
            if (!avoid || !avoid->parent()) return false;
            return avoid->boundingBox().containsPoint(avoid->parent()->convertToNodeSpace(p));
        };
        Vec2 p;
        for (int tries = 0; tries < 20; ++tries) {
            if (targets.empty()) {
                p = {uniform(0, win.width), uniform(0, win.height)};
            } else {
                const Rect& r = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
                p = {uniform(r.origin.x, r.origin.x + r.size.width), uniform(r.origin.y, r.origin.y + r.size.height)};
            }
            if (!avoided(p)) break;
        }
        return {std::round(p.x * kDesignWidth / win.width * 10) / 10, std::round(p.y * kDesignHeight / win.height * 10) / 10};
    }

    std::string randomLine() {
        static const char* const kSqueezes[] = {"90", "99", "50", "100", "0", "-90", "2147483647", "-2147483648",
                                                "abc", "", "1e9", "99999999999", " 75", "+80x"};
        static const char* const kBridge[] = {
            R"({"selector":"callBackFromJava","params":{"value":1}})",
            R"({"selector":"onAdClosed","params":{}})",
            R"({"selector":"","params":null})",
            R"({"selector":"x","params":{"a":[1,2,{"b":1e308}]}})",
            R"({"selector":)",
            R"([1,2,3])",
            R"({"group":"g","selector":"ScaleMyView","params":{"text":"90"}})",
        };
        static const int kSurfaces[][2] = {{640, 960}, {320, 480}, {1080, 1920}, {1, 1}, {768, 1024}};
        const int r = pick(100);
        if (r < 34) {
            Vec2 p = target(false);
            return fmt("tap %.1f %.1f", p.x, p.y);
        }
        if (r < 40) {
            Vec2 p = target(true);
            return fmt("tap %.1f %.1f", p.x, p.y);
        }
        if (r < 52) return handLines(r - 40);
        if (r < 58) {
            Vec2 a = target(false), b = target(pick(2) == 0);
            return fmt("drag %.1f %.1f %.1f %.1f %.2f %d", a.x, a.y, b.x, b.y, uniform(0.05f, 1.0f), 1 + pick(12));
        }
        if (r < 62) {
            Vec2 a = target(false), b = target(false);
            pending_.push_back(fmt("touch moved 1 %.1f %.1f 2 %.1f %.1f", a.x + 5, a.y, b.x, b.y - 5));
            pending_.push_back("frames 2");
            pending_.push_back(fmt("touch %s 1 %.1f %.1f 2 %.1f %.1f", pick(4) ? "ended" : "cancelled", a.x + 5, a.y,
                                   b.x, b.y - 5));
            return fmt("touch began 1 %.1f %.1f 2 %.1f %.1f", a.x, a.y, b.x, b.y);
        }
        if (r < 72) return fmt("wait %.2f", uniform(0.05f, 2.0f));
        if (r < 77) return fmt("frames %d", 1 + pick(20));
        if (r < 82) return backKey();
        if (r < 85) {
            const char* squeeze = kSqueezes[pick(std::size(kSqueezes))];
            // Whether the screen may be squeezed now (a value the game takes or refuses).
            squeezed_ = std::string(squeeze) != "100";
            return std::string("host scale ") + squeeze;
        }
        if (r < 88) return pick(2) ? "host ad-available" : "host video-shown";
        if (r < 90) {
            pending_.push_back(fmt("frames %d", 1 + pick(10)));
            pending_.push_back("host resume");
            return "host pause";
        }
        if (r < 91) {
            const int* s = kSurfaces[pick(std::size(kSurfaces))];
            return fmt("host surface %d %d", s[0], s[1]);
        }
        if (r < 95) return std::string("bridge ") + kBridge[pick(std::size(kBridge))];
        if (r < 96) return "dump";
        return fmt("frames %d", 1 + pick(5));
    }

    // What a child's hands send while a finger drags (r from 0 to 11): a cancelled
    // drag, a tap or a drag of a second finger, or a palm of three to six touches at
    // once, on its own or over a drag. Every finger is up (or cancelled) at the end.
    std::string handLines(int r) {
        std::vector<std::string> l;
        auto at = [&](const char* phase, int id, Vec2 p) { return fmt("touch %s %d %.1f %.1f", phase, id, p.x, p.y); };
        auto end = [&](int inFour) { return pick(4) < inFour ? "cancelled" : "ended"; };
        // Half the time from a spot where a finger took hold of something on this screen.
        const auto spots = grabs_.find(shownName());
        const Vec2 a = spots != grabs_.end() && !spots->second.empty() && pick(2)
                           ? spots->second[static_cast<size_t>(pick(static_cast<int>(spots->second.size())))]
                           : target(false);
        const Vec2 b = target(pick(2) == 0);
        const Vec2 mid{std::round((a.x + b.x) * 5) / 10, std::round((a.y + b.y) * 5) / 10};
        const bool overDrag = r < 9 || pick(2);
        if (overDrag) {
            l.push_back(at("began", 1, a));
            l.push_back(fmt("frames %d", 1 + pick(3)));
            l.push_back(at("moved", 1, mid));
            l.push_back("frames 1");
        }
        if (r < 3) {
            l.push_back(at("moved", 1, b));
            l.push_back("frames 1");
            l.push_back(at("cancelled", 1, b));
            if (pick(2)) l.push_back(fmt("wait %.2f", kRestSeconds + 0.1));
            return sequence(std::move(l));
        }
        if (r < 6) {
            const Vec2 c = target(pick(2) == 0);
            l.push_back(at("began", 2, c));
            l.push_back("frames 1");
            l.push_back(at(end(1), 2, c));
        } else if (r < 9) {
            const Vec2 c = target(false), d = target(pick(2) == 0);
            l.push_back(at("began", 2, c));
            l.push_back("frames 1");
            l.push_back(at("moved", 2, d));
            l.push_back("frames 1");
            l.push_back(at(end(2), 2, d));
        } else {
            const int n = 3 + pick(4);
            std::vector<Vec2> palm;
            for (int i = 0; i < n; ++i) palm.push_back(target(true));
            auto burst = [&](const char* phase, float dy) {
                std::string s = std::string("touch ") + phase;
                for (int i = 0; i < n; ++i) s += fmt(" %d %.1f %.1f", 3 + i, palm[static_cast<size_t>(i)].x, palm[static_cast<size_t>(i)].y + dy);
                return s;
            };
            l.push_back(burst("began", 0));
            l.push_back(fmt("frames %d", 1 + pick(3)));
            l.push_back(burst("moved", 8));
            l.push_back("frames 1");
            l.push_back(burst(end(2), 8));
        }
        if (overDrag) {
            l.push_back("frames 1");
            l.push_back(at("moved", 1, b));
            l.push_back("frames 1");
            l.push_back(at(end(1), 1, b));
        }
        // Half the time the hands then rest, long enough for the screen to be seen at rest.
        if (pick(2)) l.push_back(fmt("wait %.2f", kRestSeconds + 0.1));
        return sequence(std::move(l));
    }

    // Plays the first line now and the rest next, in order.
    std::string sequence(std::vector<std::string> lines) {
        pending_.insert(pending_.end(), lines.begin() + 1, lines.end());
        return lines.front();
    }

    const MonkeyOptions& o_;
    std::mt19937_64 rng_;
    std::vector<std::string> replay_;
    size_t next_ = 0;
    bool replaying_;
    std::ostream* journal_;
    std::string current_, last_, failure_;
    std::vector<std::string> pending_;
    long played_ = 0;
    bool started_ = false;
    bool probing_ = false, probeFromDeep_ = false, finalProbeDone_ = false;
    int presses_ = 0;
    Scene* lastShown_ = nullptr;
    long screen_ = 0;
    std::map<long, std::string> screenName_;
    std::map<EffectId, long> loops_;
    std::vector<std::string> seen_;
    std::set<int> down_;
    double liftedAt_ = 0;
    // Where the first finger last went down, and on which screen (empty: it is up again).
    Vec2 firstDown_;
    std::string firstDownOn_;
    // Per screen, spots where a first finger took hold of something.
    std::map<std::string, std::vector<Vec2>> grabs_;
    std::map<std::string, long> lines_;
    std::string visit_, goal_;
    long visitStart_ = 0;
    long dwell_ = 100;
    int hops_ = 0;
    int goalSteps_ = 0;
    bool squeezed_ = false;
};

struct Outcome {
    bool failed = false;
    std::string kind;    // what failed, for telling one failure from another
    std::string reason;  // for the report
};

// Plays one run (random with `seed`, or the given lines) in a process of its own, so
// that a crash, a sanitizer report or a hang is seen from outside.
Outcome playInChild(const MonkeyOptions& o, uint64_t seed, const std::vector<std::string>& lines,
                    const std::string& journalPath, const std::string& stem, bool keepStderr) {
    const std::string failurePath = stem + ".failure", stderrPath = stem + ".stderr";
    std::error_code ec;
    fs::remove(failurePath, ec);
    fs::remove(o.host.settingsFile, ec);
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = fork();
    if (pid < 0) return {true, "fork", std::string("no process could be started: ") + std::strerror(errno)};
    if (pid == 0) {
        int fd = ::open(keepStderr ? stderrPath.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            ::close(fd);
        }
        setLogEcho(false);
        XTLayer::dropsCancelledTouches = o.plantIgnoredCancels;
        std::ofstream journal;
        if (!journalPath.empty()) journal.open(journalPath, std::ios::trunc);
        MonkeySource source(o, seed, lines, journalPath.empty() ? nullptr : &journal);
        std::istream script(&source);
        std::ofstream dumps("/dev/null");
        int code;
        {
            std::unique_ptr<Application> app = o.makeApp ? o.makeApp() : createGameApplication();
            code = runDriver(o.host, *app, script, dumps, std::cerr);
            Director::reset();
        }
        AudioPlayer::setInstance(nullptr);
        alarm(0);
        {
            std::ofstream screens(stem + ".screens", std::ios::trunc);
            for (const auto& s : source.screens()) screens << s << '\n';
            std::ofstream lines(stem + ".lines", std::ios::trunc);
            for (const auto& [screen, n] : source.linesPerScreen()) lines << n << ' ' << screen << '\n';
        }
        if (!source.failure().empty()) {
            std::ofstream(failurePath) << source.failure();
            std::fflush(nullptr);
            _exit(kCheckFailed);
        }
        std::fflush(nullptr);
        // Exit through the normal path: the leak checker has its say at exit.
        if (o.exitAtOnce) _exit(code == 0 ? 0 : 10 + code);
        std::exit(code == 0 ? 0 : 10 + code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome out;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return out;
    out.failed = true;
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        out.kind = "signal " + std::to_string(sig);
        out.reason = sig == SIGALRM ? "a line did not finish within " + std::to_string(o.lineSeconds) +
                                          " s (a frame that never ends)"
                                    : std::string("the game died of signal ") + strsignal(sig);
    } else if (WEXITSTATUS(status) == kCheckFailed) {
        out.reason = readAll(failurePath);
        // Failures of one check are one kind, whatever the screen they name.
        out.kind = "check " + out.reason.substr(0, out.reason.find(':'));
        if (out.reason.rfind("a looping sound", 0) == 0) out.kind = "check looping sound";
        if (out.reason.rfind("the line", 0) == 0) out.kind = "check asked";
    } else {
        const int code = WEXITSTATUS(status);
        out.kind = "exit " + std::to_string(code);
        out.reason = code >= 10 ? "the driver stopped with exit code " + std::to_string(code - 10)
                                : "the game exited with code " + std::to_string(code) +
                                      " (a crash or a sanitizer report; see " + stderrPath + ")";
    }
    return out;
}

std::string fmtShare(const char* screen, long n, long total) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " %s %.1f %%", screen, 100.0 * static_cast<double>(n) / static_cast<double>(total));
    return buf;
}

// A missing file and an empty one both give an empty list.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path, std::ios::trunc);
    for (const auto& l : lines) f << l << '\n';
}

// The share of a run's lines each screen had, as the run wrote them.
void printShares(const std::string& path) {
    std::vector<std::pair<std::string, long>> counts;
    long total = 0;
    for (const auto& l : readLines(path)) {
        std::istringstream in(l);
        long n = 0;
        std::string screen;
        if (in >> n >> screen) counts.emplace_back(screen, n), total += n;
    }
    if (total == 0) return;
    std::cout << "monkey: lines per screen (of " << total << "):";
    for (const char* s : kScreens) {
        long n = 0;
        for (const auto& [screen, k] : counts)
            if (screen == s) n = k;
        std::cout << fmtShare(s, n, total);
    }
    for (const auto& [screen, n] : counts)
        if (std::none_of(std::begin(kScreens), std::end(kScreens), [&](const char* s) { return screen == s; }))
            std::cout << fmtShare(screen.empty() ? "(none)" : screen.c_str(), n, total);
    std::cout << "\n";
}

}  // namespace

namespace {

// Delta debugging: drop ever smaller slices while what is left still fails.
std::vector<std::string> dropSlices(std::vector<std::string> lines,
                                    const std::function<bool(const std::vector<std::string>&)>& fails, int& budget) {
    size_t parts = 2;
    while (lines.size() >= 2 && budget > 0) {
        const size_t chunk = (lines.size() + parts - 1) / parts;
        bool reduced = false;
        for (size_t start = 0; start < lines.size() && budget > 0; start += chunk) {
            std::vector<std::string> rest(lines.begin(), lines.begin() + static_cast<long>(start));
            rest.insert(rest.end(), lines.begin() + static_cast<long>(std::min(lines.size(), start + chunk)), lines.end());
            --budget;
            if (!rest.empty() && fails(rest)) {
                lines = std::move(rest);
                parts = std::max<size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (chunk <= 1) break;
            parts = std::min(lines.size(), parts * 2);
        }
    }
    return lines;
}

// The frames a line lets pass: a wait's or a drag's length, a tap's one frame; -1 for a
// line that is not about time.
long framesOf(const std::string& line, bool& onlyTime) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    onlyTime = word == "wait" || word == "frames";
    double v[5];
    if (word == "wait" && (in >> v[0]) && std::isfinite(v[0]) && v[0] >= 0) return std::lround(v[0] * 60);
    if (word == "frames" && (in >> v[0]) && std::isfinite(v[0]) && v[0] >= 0) return std::lround(v[0]);
    if (word == "tap") return 1;
    if (word == "drag" && (in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) && std::isfinite(v[4]) && v[4] >= 0)
        return std::lround(v[4] * 60);
    onlyTime = false;
    return -1;
}

std::string waitFor(long frames) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "wait %.4f", static_cast<double>(frames) / 60);
    return buf;
}

// Waits in a row played as one.
std::vector<std::string> joinWaits(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    long run = 0;
    int inRun = 0;
    auto flush = [&] {
        if (inRun > 0) out.push_back(waitFor(run));
        run = 0, inRun = 0;
    };
    for (const std::string& l : lines) {
        bool onlyTime = false;
        const long f = framesOf(l, onlyTime);
        if (onlyTime) {
            run += f, ++inRun;
            continue;
        }
        flush();
        out.push_back(l);
    }
    flush();
    return out;
}

}  // namespace

std::vector<std::string> shrinkLines(std::vector<std::string> lines,
                                     const std::function<bool(const std::vector<std::string>&)>& fails, int budget) {
    lines = dropSlices(std::move(lines), fails, budget);
    // What is left is mostly the way to the faulty screen, whose taps and drags often only
    // let time pass: each is tried as a wait as long, and waits in a row as one, keeping
    // the time every later line lands at.
    for (bool changed = true; changed && budget > 0;) {
        changed = false;
        for (size_t i = 0; i < lines.size() && budget > 0; ++i) {
            bool onlyTime = false;
            const long f = framesOf(lines[i], onlyTime);
            if (f < 0 || onlyTime) continue;
            std::vector<std::string> candidate = lines;
            candidate[i] = waitFor(f);
            --budget;
            if (fails(candidate)) lines = std::move(candidate), changed = true;
        }
        std::vector<std::string> joined = joinWaits(lines);
        if (joined.size() < lines.size() && budget > 0) {
            --budget;
            if (fails(joined)) lines = std::move(joined), changed = true;
        }
        if (changed) lines = dropSlices(std::move(lines), fails, budget);
    }
    return lines;
}

int runMonkey(const MonkeyOptions& options) {
    MonkeyOptions o = options;
    std::error_code ec;
    fs::create_directories(o.outDir, ec);
    if (ec) {
        std::cerr << "monkey: cannot make the folder " << o.outDir << " (" << ec.message() << ")\n";
        return 2;
    }
    o.host.headless = true;
    o.host.scriptPath = "-";
    o.host.settingsFile = (fs::path(o.outDir) / "settings.xml").string();

    if (!o.replay.empty()) {
        std::vector<std::string> lines = readLines(o.replay);
        if (lines.empty()) {
            std::cerr << "monkey: the script " << o.replay << " is empty or cannot be read\n";
            return 2;
        }
        Outcome r = playInChild(o, 0, lines, "", (fs::path(o.outDir) / "replay").string(), true);
        if (!r.failed) {
            std::cout << "monkey: " << o.replay << " played through, every check held\n";
            return 0;
        }
        std::cout << "monkey: " << o.replay << " failed: " << r.reason << "\n";
        return 1;
    }

    for (int run = 0; run < o.runs; ++run) {
        const uint64_t seed = o.seed + static_cast<uint64_t>(run);
        const std::string stem = (fs::path(o.outDir) / ("seed-" + std::to_string(seed))).string();
        const std::string journal = stem + ".script";
        Outcome r = playInChild(o, seed, {}, journal, stem, true);
        if (!r.failed) {
            if (!o.quiet) {
                std::cout << "monkey: seed " << seed << ": " << o.events << " events, every check held; screens:";
                for (const auto& s : readLines(stem + ".screens")) std::cout << ' ' << s;
                std::cout << "\n";
                printShares(stem + ".lines");
            }
            continue;
        }
        std::vector<std::string> lines = readLines(journal);
        std::cout << "monkey: seed " << seed << " failed after " << lines.size() << " lines: " << r.reason << "\n";
        const std::string kind = r.kind;
        auto fails = [&](const std::vector<std::string>& candidate) {
            Outcome c = playInChild(o, 0, candidate, "", stem + ".shrink", false);
            return c.failed && c.kind == kind;
        };
        std::vector<std::string> shrunk = lines;
        if (!lines.empty() && fails(lines)) shrunk = shrinkLines(lines, fails, o.shrinkRuns);
        const std::string shrunkPath = stem + ".shrunk.script";
        writeLines(shrunkPath, shrunk);
        std::cout << "monkey: shrunk from " << lines.size() << " to " << shrunk.size() << " line"
                  << (shrunk.size() == 1 ? "" : "s") << ", in " << shrunkPath << "\n"
                  << "monkey: replay with: tumblewick-monkey --assets " << o.host.assetsDir << " --replay "
                  << shrunkPath << "   (it draws every frame and checks again; tumblewick --headless --assets "
                  << o.host.assetsDir << " --script " << shrunkPath << " plays the same lines)\n";
        for (const auto& l : shrunk) std::cout << "    " << l << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tw
