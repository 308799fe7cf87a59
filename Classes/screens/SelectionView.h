#pragma once
// Character selection: the chosen patient stands on the left, blinking, four portrait
// buttons slide in on the right. A button swaps the patient (the old one walks off, the
// new one springs in with a star burst); touching the patient goes on to phase
// selection; the back arrow returns to the title. Making this screen starts the game
// over: patient 1 and every task open.
#include "shell/SceneMaker.h"
#include "kit/ui/XTLayer.h"
#include "engine/base/Geometry.h"

class ZorImage;
namespace tw {
class ParticleSystem;
}

class SelectionView : public XTLayer {
public:
    // Autoreleased: a scene holding one new SelectionView.
    static tw::Scene* scene() { return SceneMaker::scene<SelectionView>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static SelectionView* create() { return SceneMaker::create<SelectionView>(); }

    void button_entry(float dt);
    void tools_repeat(float dt);
    void tools_action(float dt);
    void character_in();
    void character_out(float dt);
    void set_touch(float dt);
    void rigth_move();
    void golden_particle();
    void phase_call(float dt);

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtDoubleTapGesture(tw::Point position) override;
    void keyBackClicked() override;

    void ScaleMyView_Init();
    void ScaleMyView(float dt);
    // The host message-bridge selector; the message needs no answer.
    void ChangeLabelSelector(tw::Node* node, void* data);

    ZorImage* background = nullptr;
    ZorImage* shelf = nullptr;
    ZorImage* shelf_tools[3] = {};
    ZorImage* character_buttons[4] = {};
    // Where the buttons come to rest, in the 768 x 1024 layout.
    tw::Point button_homes[4];
    ZorImage* patient_bodies[4] = {};
    ZorImage* patient_faces[4] = {};
    ZorImage* back_button = nullptr;
    tw::ParticleSystem* star_particle = nullptr;
    int previous_index = 0;
    int current_index = 0;
    int swap_busy = 0;
    int jump_step = 0;
    tw::Point touch_point;

protected:
    friend struct SceneMaker;
    SelectionView() = default;
    bool init();

private:
    void inspect();
};
