#pragma once
// The game's shell on a fresh engine: the generated assets, the recording audio player,
// the event log with every log line in it, a stored-settings file of the test's own, and
// the globals at their process-start values. launch() starts the game as a host does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/EventLog.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/FreshWorld.h"

namespace shell::test {

class ShellTest : public tw::test::FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        tw::Director::instance().setFrameSize({640, 960});
        tw::FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
        tw::AudioPlayer::setInstance(std::make_unique<tw::RecordingAudioPlayer>());
        dir_ = freshOutputDir("shell");
        settingsFile_ = (dir_ / "settings.xml").string();
        tw::Settings::useFile(settingsFile_);
        resetGameGlobals();
        tw::EventLog::instance().setEnabled(true);
        sink_ = tw::addLogSink(
            [](tw::LogPriority, const std::string& text) { tw::EventLog::instance().record("log", {{"text", text}}); });
    }
    void TearDown() override {
        tw::removeLogSink(sink_);
        // The scenes go while the application that made them still lives.
        tw::Director::reset();
        app_.reset();
        FreshWorld::TearDown();
    }

    // What a host does: make the application and run it, then drain the pool.
    void launch() {
        app_ = createGameApplication();
        ASSERT_TRUE(app_->run());
        tw::AutoreleasePool::instance().drain();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tw::Director::instance().mainLoop(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // A touch in the 768 x 1024 design space, as the driver converts it.
    static tw::Vec2 design(float x, float y) { return {x * 320.0f / 768.0f, y * 480.0f / 1024.0f}; }
    void touch(tw::TouchPhase phase, tw::Vec2 designPoint) {
        tw::Director::instance().touchDispatcher().handleTouchesInPoints(phase, {0}, {design(designPoint.x, designPoint.y)});
    }
    // As the host calls: from a thread of its own.
    template <class F>
    static void fromHostThread(F call) {
        std::thread(call).join();
    }

    // The layer of the running scene (its first child).
    static tw::Node* runningLayer() {
        tw::Scene* s = tw::Director::instance().runningScene();
        return s && !s->children().empty() ? s->children().front() : nullptr;
    }

    // Events since the last call, as "kind:detail" lines in order: log text, host call
    // (with "?" when not found), sound op and file, message box text, settings key=value.
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        for (auto& e : tw::EventLog::instance().take()) {
            if (e.kind == "log") {
                out.push_back("log:" + e.text("text"));
            } else if (e.kind == "host") {
                auto* found = e.field("found");
                bool ok = found && std::holds_alternative<bool>(*found) && std::get<bool>(*found);
                out.push_back("host:" + e.text("call") + (ok ? "" : "?"));
            } else if (e.kind == "sound") {
                out.push_back("sound:" + e.text("op") + (e.text("file").empty() ? "" : " " + e.text("file")));
            } else if (e.kind == "message_box") {
                out.push_back("message_box:" + e.text("title") + "|" + e.text("text"));
            } else {
                out.push_back(e.kind);
            }
        }
        return out;
    }
    static bool has(const std::vector<std::string>& events, const std::string& line) {
        for (auto& e : events)
            if (e == line) return true;
        return false;
    }

    std::unique_ptr<tw::Application> app_;
    std::filesystem::path dir_;
    std::string settingsFile_;
    int sink_ = -1;
};

}  // namespace shell::test
