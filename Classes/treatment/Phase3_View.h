#pragma once
// The x-ray and the bone repair. The patient's hand is broken: the player drags the x-ray
// machine onto the patient and starts it with the joystick, and a fixed x-ray window
// shows the bones of the hand. Four tasks follow, each waiting for the one before: lift
// three loose bone pieces onto the hand plate with the plucker, set the fracture with the
// bone setter, wrap the bandage, and choose one of twelve coloured belts for the plaster.
#include "treatment/TreatmentView.h"

class Phase3_View : public TreatmentView {
public:
    // Autoreleased: a scene holding one new Phase3_View.
    static tw::Scene* scene() { return SceneMaker::scene<Phase3_View>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Phase3_View* create() { return SceneMaker::create<Phase3_View>(); }

    static constexpr int kBelts = 12;

    // Opening: the x-ray and the panel start; the panel slides in.
    void phase_start(float dt);
    void tool_start();
    // The hand plate slides in to take a bone piece and out again.
    void plate_in();
    void plate_out();
    // The fracture is set: the x-ray shows the mended hand.
    void plucker_end(float dt);
    // The host shows no advertisement here.
    void call_advertisement();

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    // A tool, the machine or the glass follows the finger that took it.
    bool xtHoldsDrag() const override;
    void set_move(float dt) override;

    // The patient, drawn into the view texture as one node.
    ZorLayer* patient_layer = nullptr;

    // What the x-ray shows (z 1, seen only through the window).
    ZorImage* xray_body = nullptr;
    ZorImage* bone_pieces[3] = {};
    ZorImage* bone_breaks[2] = {};
    ZorImage* applied_bandage = nullptr;
    ZorImage* plaster_hand = nullptr;

    // The machine docks when it covers this point; the head frames the window.
    ZorImage* dock_point = nullptr;
    ZorImage* xray_head = nullptr;

    // The plate, its drop target fixed on the screen, and the piece in the plucker.
    ZorImage* plate_piece = nullptr;
    ZorImage* plate_target = nullptr;
    ZorImage* held_piece = nullptr;

    // The plaster chooser: a pad with twelve belts and a cancel button.
    ZorLayer* plaster_popup = nullptr;
    ZorImage* popup_pad = nullptr;
    ZorImage* cancel_button = nullptr;
    ZorImage* belt_thumbs[kBelts] = {};

    // Task counters: each piece 0 in place or 2 lifted; a piece is in the plucker.
    int pieces_picked[3] = {};
    int holding_piece = 0;

protected:
    friend struct SceneMaker;
    Phase3_View();
    bool init();

    void on_pad_in() override;
    void register_phase_state() override;

private:
    void build_xray_content();
    void build_machine();
    void build_plate_and_tips();
    void build_popup();
    void build_cutout();
    void set_pictures_from_flags();

    void grab_machine();
    void drag_machine();
    void release_machine();
    void press_joystick();
    void take_tool(int k);
    void use_plucker();
    void use_bone_setter();
    void use_bandage();

    void open_popup();
    // A touch on the open chooser: the cancel button or a belt.
    void touch_popup();
    void close_popup();
    // The chosen belt leaves the chooser once its press has played.
    void belt_gone(tw::Node* belt);
};
