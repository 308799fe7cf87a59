#pragma once
// The get-well gift. A wrapped box bounces beside the patient's bed; tapping it opens a
// chooser of nine toy cards over a dark shade, and the card the player taps becomes the
// toy standing next to the patient, with a burst of confetti and a thank-you. The box
// then waits to one side and can be opened again to swap the toy. There are no tools,
// tasks or hints here: only the treatment scenes' road, patient and top bar.
#include "treatment/TreatmentView.h"

class Phase4_View : public TreatmentView {
public:
    static constexpr int kToyCount = 9;

    // Autoreleased: a scene holding one new Phase4_View.
    static tw::Scene* scene() { return SceneMaker::scene<Phase4_View>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Phase4_View* create() { return SceneMaker::create<Phase4_View>(); }

    // Shows the shade and flies the nine cards out of the box to their grid.
    void gift_open();
    // Flies the cards back into the box; gift_closed follows when they arrive.
    void gift_close();
    // The chosen toy appears beside the patient and the box steps aside.
    void gift_closed(float dt);
    // Nothing to show in this phase.
    void call_advertisement();

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;

    // The patient and the toys that stand beside the bed (all on one spot, hidden until
    // chosen).
    ZorLayer* patient_layer = nullptr;
    ZorImage* toys[kToyCount] = {};
    ZorImage* gift_box = nullptr;
    // The chooser: a shade over the scene (not over the box or the top bar) and the
    // nine cards, which wait inside the box while it is closed.
    ZorLayer* chooser_layer = nullptr;
    ZorImage* chooser_shade = nullptr;
    ZorImage* toy_thumbs[kToyCount] = {};

    // 0 the gift is closed, 1 the chooser is open, 2 a toy was chosen and the cards are
    // flying back.
    int gift_state = 0;
    // The toy shown beside the patient once one has been chosen.
    int chosen_toy = 0;

protected:
    friend struct SceneMaker;
    Phase4_View();
    bool init();

    void register_phase_state() override;

private:
    void build_toys();
    void build_gift_box();
    void build_chooser();
    // A tap on the toy spot squeaks, whether or not a toy stands there.
    void touch_toy_spot();
    bool touch_gift_box();
    void touch_thumbs();
};
