#pragma once
// Wound care through the magnifier. The player drags the zoom machine onto the patient
// and starts it with the joystick; a magnifying glass then shows a larger copy of the
// patient with ten small injuries. Five tools are taken one at a time from the panel:
// the plucker pulls three thorns and drops them on the hand plate, the bandage covers
// two cuts, the cotton rubs off the dirt, the cream tube treats three sore spots and
// the ice shrinks the bump. Every tool works only inside the glass.
#include "treatment/TreatmentView.h"

class Phase1_View : public TreatmentView {
public:
    // Autoreleased: a scene holding one new Phase1_View.
    static tw::Scene* scene() { return SceneMaker::scene<Phase1_View>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Phase1_View* create() { return SceneMaker::create<Phase1_View>(); }

    // Opening machine.
    void start_entry();
    void starter_exit(float dt);
    // The hand plate slides in to take a thorn and out again.
    void dish_in();
    void dish_out();

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    // A tool, the machine or the glass follows the finger that took it.
    bool xtHoldsDrag() const override;

    // The magnified patient and what lies under the glass.
    ZorLayer* zoom_layer = nullptr;
    ZorImage* zoom_body = nullptr;
    ZorImage* zoom_face = nullptr;
    tw::Point zoom_home;
    ZorImage* background_zoom = nullptr;
    ZorImage* zoom_bad_picture = nullptr;
    ZorImage* magnifier_glass = nullptr;
    // Darkens everything outside the glass while it is open.
    ZorImage* dark_surround = nullptr;

    // Wounds and dressings, children of zoom_layer.
    ZorImage* thorn_wounds[3] = {};
    ZorImage* bandage_wounds[2] = {};
    ZorImage* applied_bandages[2] = {};
    ZorImage* dirt_wound = nullptr;
    ZorImage* cream_wounds[3] = {};
    ZorImage* cream_blobs[3] = {};
    ZorImage* bump_wound = nullptr;

    // Tool tips and the plate.
    ZorImage* held_thorn = nullptr;
    ZorImage* plate_target = nullptr;
    ZorImage* plate_thorn = nullptr;
    ZorImage* cotton_dirt = nullptr;

    // Task counters.
    int thorn_plucked[3] = {};
    int holding_thorn = 0;
    int bandage_applied[2] = {};
    int cream_applied[3] = {};
    // The wiggle delay each thorn drew, in seconds.
    int thorn_delays[3] = {};

protected:
    friend struct SceneMaker;
    Phase1_View();
    bool init();

    bool face_may_follow() const override;
    void blink_extra() override;
    void phase_done_view() override;
    void register_phase_state() override;

private:
    void build_zoom_patient();
    void build_wounds();
    void build_tips();
    void build_cutout();
    void hide_rewarded_wounds();
    tw::Point zoom_at(tw::Point finger) const;

    void take_tool(int k);
    void drag_machine();
    void drag_glass();
    void use_plucker();
    void use_bandage();
    void use_cotton();
    void use_tube();
    void use_ice();
    // The working area: the glass's cut-out.
    bool in_glass(tw::Point p) const;
};
