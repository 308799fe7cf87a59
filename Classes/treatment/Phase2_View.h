#pragma once
// Germs under the zoom glass. The player drags the zoom machine onto the patient and
// starts it with the joystick; the screen then goes dark but for a magnifying glass that
// shows a patch of skin with dust, cuts, open wounds and bouncing germs. Four tools are
// taken one at a time from the panel: the suction tool sucks the dust away, the laser
// shrinks the cuts until they close, the cream tube soothes the open wounds and the
// zapper bursts the germs. A tool works only where its tip is inside the glass.
#include "treatment/TreatmentView.h"

class Phase2_View : public TreatmentView {
public:
    // Autoreleased: a scene holding one new Phase2_View.
    static tw::Scene* scene() { return SceneMaker::scene<Phase2_View>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Phase2_View* create() { return SceneMaker::create<Phase2_View>(); }

    // Opening machine and the zoom view.
    void starer_entry();
    void start_zoom(float dt);
    void tool_start(float dt);
    // Bursts: cream on a wound, a germ zapped. Each is kept until the next one.
    void tube_part();
    void germ_blast();
    void tool_exit() override;

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    // A tool, the machine or the glass follows the finger that took it.
    bool xtHoldsDrag() const override;

    // The ordinary scene's patient, above the dark texture until the zoom view opens.
    ZorLayer* patient_layer = nullptr;
    // The magnified skin and what is on it (under the texture, seen through the glass).
    ZorImage* zoom_background = nullptr;
    ZorImage* dust_spots[3] = {};
    ZorImage* cuts[3] = {};
    ZorImage* tube_wounds[3] = {};
    ZorImage* cream_spots[3] = {};
    ZorImage* germs[4] = {};
    ZorImage* magnifier_glass = nullptr;

    // Task counters: 0 open, 2 treated.
    int dust_cleaned[3] = {};
    int cuts_removed[3] = {};
    int cream_done[3] = {};
    int germs_killed[4] = {};

    // What the tools show while in use.
    tw::ParticleSystem* suction_particle = nullptr;
    ZorImage* laser_pointer = nullptr;
    ZorImage* laser_beam = nullptr;
    // Its bounding box is where the machine's tip docks.
    ZorImage* dock_point = nullptr;
    tw::ParticleSystem* tube_particle = nullptr;
    tw::ParticleSystem* germ_particle = nullptr;

protected:
    friend struct SceneMaker;
    Phase2_View();
    bool init();

    void show_hint(int i) override;
    void set_move(float dt) override;
    void phase_done_view() override;
    void register_phase_state() override;

private:
    void build_skin();
    void build_tool_effects();
    void build_cutout();
    void hide_rewarded_tasks();
    // The ordinary scene: shown before the zoom view and again after it.
    void show_plain_scene(bool shown);
    // Scales a hint to 0.7 of the design scale on each axis (the machine's hints).
    void show_hint_per_axis(int i);

    void take_tool(int k);
    void drag_machine();
    void release_machine();
    void press_joystick();
    void drag_glass();
    void release_glass();
    void use_tool(int k);
    void release_tool(int k);
    // The tool's working tip lies inside the glass.
    bool tip_in_glass() const;
    void use_suction();
    void use_laser();
    void use_tube();
    void use_zapper();
};
