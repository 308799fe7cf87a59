#pragma once
// What the four treatment scenes share: the road, the background, the patient and its
// face animations, the top bar with its drop-down menu, the tool panel with taking,
// returning and rewarding tools, the phase-complete celebration with the tick-off pad,
// the helpers of the opening machine and the cut-out window drawn through a render
// texture.
//
// How a phase is built on it
// --------------------------
// A phase derives from TreatmentView, gives the base its Traits (the numbers in which
// the phases differ, see below) through the constructor, and writes its own `bool init()`
// that builds the scene in its order by calling the build_* steps below between its own
// content. The typical order:
//
//     if (!begin_treatment()) return false;        // layer, analytics hit, touches, reset
//     load_patient_frames({"blk", "lka", ...});
//     build_road();  build_background();  ...phase's own scenery...
//     build_patient(...);  ...wounds...
//     build_hints({...});  build_look_regions();  build_pad(...);
//     build_starter(...);  build_tray();  build_hand_plate();
//     build_panel({...});  build_panel_arrows();  build_tools_in_hand({...});
//     ...cut-out view: add_mask(...) before the other z-1 nodes, the frame sprite,
//        build_view_texture(), set_outside_list({...}), then clear_texture() +
//        draw_taxture() once and ZorTimer::ZorSchedule(this, &TreatmentView::xray_view)
//        while the window can be open (clear_view_transparent() when it closes)...
//     schedule_blinking();  ...hide rewarded wounds...
//     build_top_bar(); hide_top_bar();
//     register_bridge();  apply_screen_fit();  register_state();   // last: it reads hint_count
//
// The opening machine is the phase's own (its states and places differ); the base gives
// it show_hint()/hide_hint(), start_loop_sound()/stop_loop_sound() (one looping effect per
// scene, stopped by onExit() when the scene leaves, whatever way it leaves) and the
// pieces built by build_starter(), build_tray(), build_panel() and build_panel_arrows().
// Phase1_View is the worked example of every step.
//
// Touches: the phase overrides xtTouchesBegan/Moved/Ended and composes them from
// read_touch(), touch_top_bar(), touch_panel_arrows(), touch_panel_button(),
// hide_top_bar_for_tool(), look_at_finger() and return_tool_on_release(); the order
// and the tool rules are the phase's own.
//
// Hooks a phase may override (all have the shared behaviour by default):
//   face_may_follow()       may the face look at the finger now (phase 1: not while
//                           the glass covers it)
//   blink_extra()           more to blink with the face (phase 1: the zoom face)
//   show_hint(i)            how a hint appears (phase 2 scales it uniformly)
//   tool_exit()             parking the shown panel button
//   phase_done_view()       what completion does to the cut-out view
//   on_pad_in()             more to do when the pad comes in (phase 3 ends its x-ray)
//   set_move(dt)            what follows the pad (phases 2 and 3 bring the bar back)
//   register_phase_state()  the phase's own members for the driver's dumps
//
// Node members are non-owning: the engine's parents keep the nodes alive. Everything
// runs on the main thread.
#include <initializer_list>

#include "kit/ui/XTLayer.h"
#include "shell/SceneMaker.h"
#include "engine/base/Geometry.h"

class ZorImage;
class ZorLayer;
namespace tw {
class Animate;
class Renderer;
class ParticleSystem;
class RenderTexture;
}  // namespace tw

class TreatmentView : public XTLayer {
public:
    static constexpr int kMaxTools = 5;
    static constexpr int kMaxHints = 8;
    static constexpr int kMaxTicks = 5;
    static constexpr int kMaxOutside = 8;

    // The numbers in which the treatment scenes differ. Every phase fills one in.
    struct Traits {
        const char* class_name;    // the scene class, as the driver shows it
        const char* screen_name;   // analytics screen name
        int* flags;                // the phase's completion flags; null for none
        int tool_count;            // tools in the panel (the last panel index is one less)
        float blink_seconds;       // the blinking period
        bool blink_waits_for_idle; // skip a blink while tool_state is not 0
        bool face_reactions;       // happy when rewarded (and sad, zoom blink: the phase's)
        int dimmed_arrow_opacity;  // a panel arrow at its end
        int return_state;          // tool_state while a tool flies back
        const char* start_sound;   // played by button_start; null for none
        bool completion_stops_loop;// button_completion first stops the looping effect
        const char* top_bar_sound; // every top-bar press
        const char* done_voices[2];// phase_done's voice lines (null for none)
        int golden_done_state;     // tool_state set by golden_particle on completion; -1 none
        int done_state;            // tool_state set by phase_done; -1 none
        bool goggles_before_done;  // golden_particle plays the reward sound once more
        float pad_in_delay;        // phase_done -> pad_in
        float pad_stay;            // the pad rests on screen this long
        float set_move_delay;      // pad_in -> set_move
    };

    // ---- members of the template (the driver shows each under this name) ----------
    int character = 1;
    int tool_state = 0;
    int panel_index = 0;
    int returning_tool = 0;
    int menu_state = 0;
    int top_bar_hidden = 0;
    int face_state = 0;
    // The last touch, in the scene layer's own space (the window's points while the host
    // has not squeezed the screen).
    tw::Point touch_point;
    int loop_sound_on = 0;
    int loop_sound_id = 0;

    ZorImage* road_a = nullptr;
    ZorImage* road_b = nullptr;
    ZorImage* background = nullptr;
    ZorImage* bad_picture = nullptr;
    ZorImage* patient_body = nullptr;
    ZorImage* patient_face = nullptr;
    ZorImage* panel_buttons[kMaxTools] = {};
    ZorImage* tools_in_hand[kMaxTools] = {};
    ZorImage* hints[kMaxHints] = {};
    int hint_count = 0;
    ZorImage* panel_next = nullptr;
    ZorImage* panel_prev = nullptr;
    ZorImage* tool_tray = nullptr;
    ZorImage* hand_plate = nullptr;
    ZorImage* tip_bubble = nullptr;
    ZorImage* look_regions[4] = {};  // up, down, left, right
    ZorImage* machine = nullptr;
    ZorImage* starter_base = nullptr;
    ZorImage* joystick = nullptr;
    ZorImage* settings_button = nullptr;
    ZorImage* menu_button = nullptr;
    ZorImage* sound_button = nullptr;
    ZorImage* share_button = nullptr;
    ZorImage* next_button = nullptr;
    ZorImage* previous_button = nullptr;
    ZorLayer* pad_layer = nullptr;
    ZorImage* pad_ticks[kMaxTicks] = {};
    tw::ParticleSystem* star_particle = nullptr;
    ZorImage* magnifier_mask = nullptr;
    tw::RenderTexture* view_texture = nullptr;

    const Traits& traits() const { return traits_; }

    // ---- top bar and drop-down menu ---------------------------------------------------
    void set_in();
    void set_out();
    void set_menu(float dt);
    void level_call(float dt);
    void pre_view(float dt);
    // Shows or hides the six items (top_bar_hidden follows).
    void show_top_bar();
    void hide_top_bar();

    // ---- road and patient -------------------------------------------------------------
    void road_scroll(float dt);
    void blinking(float dt);
    void set_orignal(float dt);
    // Reward and pain faces; only phases with face reactions call them.
    void happy();
    void sad();

    // ---- tool panel, tools, rewards ---------------------------------------------------
    virtual void tool_exit();
    void tool_entry(float dt);
    void next_scr();
    void pre_scr();
    void button_start();
    void button_completion();
    void button_end(float dt);
    void golden_particle();
    void phase_done();
    void pad_in(float dt);
    virtual void set_move(float dt);
    void sound_set(float dt);

    // ---- cut-out view -----------------------------------------------------------------
    // While the cut-out is open, the texture holds the outside list over opaque black
    // with the mask's hole punched in it, and the nodes under it that are not in the
    // list show through the hole only. The frame has the outside already, so only the
    // mask's box counts: the texture keeps, draws and shows just that part, and the
    // nodes under it draw only there (nothing at all while the mask is hidden). It is
    // made as the frame is drawn, and again only when what it holds changed.
    //
    // Each opens the cut-out (the texture holds the outside, then the hole).
    void clear_texture();
    void draw_taxture();
    // Scheduled every frame while the window can be open: keeps it open.
    void xray_view(float dt);
    // Closes it: nothing of the texture shows, the plain scene shows through.
    void clear_view_transparent();
    // How many times the texture was drawn (tests).
    int cut_redraws() const { return cut_redraws_; }
    // The part of the window the cut-out shows in (empty: none).
    tw::Rect cut_box() const { return cut_box_; }

    void visit(tw::Renderer& r, const tw::AffineTransform& parentToWorld) override;

    // ---- shell ------------------------------------------------------------------------
    void keyBackClicked() override;
    void xtDoubleTapGesture(tw::Point position) override;
    void ScaleMyView_Init();
    void ScaleMyView(float dt);
    // The host message-bridge selector; the message needs no answer.
    void ChangeLabelSelector(tw::Node* node, void* data);
    // A looping effect started by this scene stops with it (the back key leaves at once).
    void onExit() override;

protected:
    explicit TreatmentView(const Traits& traits) : traits_(traits) {}

    // ---- creation steps (page coordinates; each adds to this layer) ------------------
    // Engine layer, analytics hit, touches and keys on, members reset.
    bool begin_treatment();
    // "char%d_<kind>.plist" for each kind, %d the character.
    void load_patient_frames(std::initializer_list<const char*> kinds);
    void build_road();
    void build_background();
    // The body and face of the current character from the shared table, into `parent`
    // (this layer when null).
    void build_patient(tw::Node* parent);
    // Hints at (x, y), z 4, scale 0, each jumping in place every 2.2 s without end.
    void build_hints(std::initializer_list<const char*> files, float x = 620, float y = 920);
    // One more hint, like build_hints, at its own place.
    void add_hint(const char* file, float x, float y);
    void build_look_regions();
    // pad_layer at (1000, 0), z 16, with the pad picture and its ticks.
    void build_pad(const char* padFile, std::initializer_list<tw::Point> ticks);
    // starter_base and joystick off screen at (-384, 875); machine at (x, y) when given.
    void build_starter(const char* machineFile, float x, float y);
    void build_tray();
    void build_hand_plate();
    void build_panel(std::initializer_list<const char*> files, int z = 4);
    void build_panel_arrows();
    struct HandTool {
        const char* file;
        float anchor_x, anchor_y;
    };
    void build_tools_in_hand(std::initializer_list<HandTool> tools);
    void schedule_blinking();
    // The six top-bar items, z 5, menu closed. They start shown; hide_top_bar() after.
    void build_top_bar();
    void register_bridge();
    void apply_screen_fit();
    // Class name and every shared member for the driver; then register_phase_state().
    void register_state();

    // ---- cut-out view set-up ------------------------------------------------------------
    // A mask picture at (x, y): white, z 1, blend (ZERO, ONE_MINUS_SRC_ALPHA), mean design
    // scale. It must be added before the other z-1 nodes so it clears under them first.
    ZorImage* add_mask(const char* file, float x, float y);
    // A window-sized render texture at (384, 512), z 2, shown with normal alpha.
    void build_view_texture();
    // The nodes drawn into the texture, in order (at most kMaxOutside).
    void set_outside_list(std::initializer_list<tw::Node*> nodes);

    // ---- touches ------------------------------------------------------------------------
    // touch_point from the set's first touch; false for an empty set.
    bool read_touch(const tw::TouchSet& touches);
    // Whether touch_point lands on `node`, which takes a touch only while it can be
    // seen: shown, with all above it, at a scale above nothing, with a box of some size
    // (a box of no size still holds its own corner).
    bool touched(const tw::Node* node) const;
    // touched, for a button: only where the window is (not in a margin beside it).
    bool touched_control(const tw::Node* node) const;
    // Top-bar presses (only while shown); true when one of the items reacted or was hit.
    bool touch_top_bar();
    // The panel arrows in tool_state 0; true when one of them stepped the panel.
    bool touch_panel_arrows();
    // The shown panel button under the finger: its tool number 1.., or 0 for none.
    int touch_panel_button() const;
    // At the end of a touch began: the bar hides while a tool is in use.
    void hide_top_bar_for_tool();
    // The face looks towards the finger through the look regions.
    void look_at_finger();
    // Touch ended: a face looking at the finger comes back.
    void face_back_on_release();

    // ---- helpers ------------------------------------------------------------------------
    // A node's position seen in this layer's space (wounds inside moved layers).
    tw::Point layer_position(const tw::Node* node) const;
    // A frame animation "char%d_<kind>_%d.png" for frames first..last, `delay` each;
    // null (logged) when no frame is known.
    tw::Animate* face_animation(const char* kind, int first, int last, float delay) const;
    // Scales hint `i` to 0.7 x the design scale in 0.3 s, eased out (rate 0.3).
    virtual void show_hint(int i);
    // Scales hint `i` to 0 in 0.5 s, eased elastic-in.
    void hide_hint(int i);
    // A looping effect owned by the scene (machine, glass, tools): started once, kept in
    // loop_sound_on / loop_sound_id.
    void start_loop_sound(const char* file);
    void stop_loop_sound();
    // Every completion flag of the phase is 5.
    bool all_flags_rewarded() const;
    // Some completion flag of the phase is still 0.
    bool any_flag_open() const;
    int flag(int i) const { return traits_.flags ? traits_.flags[i] : 0; }

    // ---- hooks --------------------------------------------------------------------------
    virtual bool face_may_follow() const { return true; }
    virtual void blink_extra() {}
    virtual void phase_done_view() {}
    virtual void on_pad_in() {}
    virtual void register_phase_state() {}

    tw::Node* outside_list_[kMaxOutside] = {};
    int outside_count_ = 0;

private:
    void press_top_item(ZorImage* item, float delay);
    bool is_outside(const tw::Node* node) const;
    // Fits the texture to the mask's box and draws it again when what it holds changed.
    void refresh_cut();
    Traits traits_;
    bool cut_open_ = false;
    tw::Rect cut_box_;
    bool cut_printed_ = false;
    uint64_t cut_print_ = 0;
    int cut_redraws_ = 0;
};
