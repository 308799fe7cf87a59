#pragma once
// The real director on the simulated clock with the generated asset pack, the recording
// audio player and no Java VM (every host call is recorded as skipped), for driving one
// game screen at a time with touches in layout coordinates.
#include <memory>
#include <string>
#include <vector>

#include "shell/GameGlobals.h"
#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/base/StateRegistry.h"
#include "engine/app/TransitionScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/EventLog.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Language.h"
#include "engine/platform/jni/JniSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/EngineFixture.h"

namespace scenes::test {

// Positions are compared to a thousandth of a window point.
constexpr float kEps = 1e-3f;

// NODE stands at layout point (PX, PY) (768 x 1024, origin bottom left), in window points.
#define EXPECT_AT(NODE, PX, PY)                           \
    do {                                                  \
        const tw::Vec2 want_ = at(PX, PY);                \
        EXPECT_NEAR((NODE)->position().x, want_.x, kEps); \
        EXPECT_NEAR((NODE)->position().y, want_.y, kEps); \
    } while (0)

class SceneTest : public tw::test::EngineTest {
protected:
    // The fresh world has no Java VM (every host call is skipped) and no analytics
    // endpoint (hits are built and logged, never sent).
    void SetUp() override {
        EngineTest::SetUp();
        tw::FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
        auto player = std::make_unique<tw::RecordingAudioPlayer>();
        audio_ = player.get();
        tw::AudioPlayer::setInstance(std::move(player));
        tw::Language::setOverride("en");
        resetGameGlobals();
        tw::EventLog::instance().setEnabled(true);
        sink_ = tw::addLogSink(
            [](tw::LogPriority, const std::string& text) { tw::EventLog::instance().record("log", {{"text", text}}); });
    }
    void TearDown() override {
        tw::removeLogSink(sink_);
        EngineTest::TearDown();
    }

    // Puts a fresh screen on stage (it replaces the running one on the next frame) and
    // forgets what its making recorded unless `keepEvents`.
    void show(tw::Scene* scene, bool keepEvents = false) {
        tw::Director::instance().replaceScene(scene);
        frames(1);
        if (!keepEvents) tw::EventLog::instance().clear();
    }

    // The layer of the scene on stage; mid-transition, the incoming one.
    tw::Node* shownLayer() const {
        tw::Scene* s = tw::Director::instance().runningScene();
        if (auto* t = dynamic_cast<tw::TransitionScene*>(s)) s = t->inScene();
        if (!s || s->children().empty()) return nullptr;
        return s->children().front();
    }
    template <class T>
    T* shown() const {
        return dynamic_cast<T*>(shownLayer());
    }
    std::string shownName() const {
        tw::Node* l = shownLayer();
        const std::string* name = l ? tw::StateRegistry::instance().className(l) : nullptr;
        return name ? *name : "";
    }
    const tw::TransitionScene* transition() const {
        return dynamic_cast<tw::TransitionScene*>(tw::Director::instance().runningScene());
    }

    // One finger (id 1) at a layout point (768 x 1024, origin bottom left).
    void touch(tw::TouchPhase phase, float x, float y) {
        const tw::Size w = tw::Director::instance().winSize();
        tw::Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x * w.width / 768, y * w.height / 1024}});
    }
    void tap(float x, float y) {
        touch(tw::TouchPhase::Began, x, y);
        frames(1);
        touch(tw::TouchPhase::Ended, x, y);
    }
    void backKey() { tw::Director::instance().keypadDispatcher().dispatchBackKey(); }

    // What was recorded since the last take, by kind.
    struct Recorded {
        std::vector<std::string> hostCalls, effects, logs;
        std::vector<tw::Event> sounds;
    };
    Recorded take() {
        Recorded r;
        for (tw::Event& e : tw::EventLog::instance().take()) {
            if (e.kind == "host") r.hostCalls.push_back(e.text("call"));
            if (e.kind == "log") r.logs.push_back(e.text("text"));
            if (e.kind == "sound") {
                if (e.text("op") == "play_effect") r.effects.push_back(e.text("file"));
                r.sounds.push_back(e);
            }
        }
        return r;
    }
    static bool contains(const std::vector<std::string>& list, const std::string& s) {
        for (auto& x : list)
            if (x == s) return true;
        return false;
    }

    // A layout position in window points.
    static tw::Vec2 at(float x, float y) {
        const tw::Size w = tw::Director::instance().winSize();
        return {x * w.width / 768, y * w.height / 1024};
    }

    tw::RecordingAudioPlayer* audio_ = nullptr;
    int sink_ = -1;
};

}  // namespace scenes::test
