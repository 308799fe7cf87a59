#pragma once
// The title screen: the game's name in the player's language, a play button and a sound
// switch that slide in, the spoken title, and small jumps every five seconds to keep the
// buttons alive. Play leads to character selection.
#include "shell/SceneMaker.h"
#include "kit/ui/XTLayer.h"
#include "engine/base/Geometry.h"

class ZorImage;

class HelloWorld : public XTLayer {
public:
    // Autoreleased: a scene holding one new HelloWorld.
    static tw::Scene* scene() { return SceneMaker::scene<HelloWorld>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static HelloWorld* create() { return SceneMaker::create<HelloWorld>(); }

    void button_entry(float dt);
    void title_set(float dt);
    void tools_repeat(float dt);
    void tools_action(float dt);
    void play_call(float dt);

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtDoubleTapGesture(tw::Point position) override;
    void keyBackClicked() override;

    void ScaleMyView_Init();
    void ScaleMyView(float dt);

    ZorImage* background = nullptr;
    ZorImage* title_picture = nullptr;
    ZorImage* title_frame = nullptr;
    ZorImage* play_button = nullptr;
    ZorImage* play_picture = nullptr;
    ZorImage* sound_button = nullptr;
    ZorImage* sound_stand = nullptr;
    int jump_step = 0;
    int title_busy = 0;
    tw::Point touch_point;

protected:
    friend struct SceneMaker;
    HelloWorld() = default;
    bool init();

private:
    // The title's squash and bob, each half lasting `half` seconds.
    void title_animation(float half);
    void inspect();
};
