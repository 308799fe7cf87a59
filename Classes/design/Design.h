#pragma once
// The paint studio: the chosen patient lies on the bed and the player paints over them
// with brushes and colours, rubs paint out, paints in rainbow colours and decorates the
// picture with stickers that can be dragged and pinched. Paint goes into one
// window-sized canvas that lies over the patient and under the panels; a column of five
// panel buttons on the right opens the colour, brush and sticker strips along the bottom
// (or clears the picture), and a settings button opens the usual drop-down menu.
//
// The scene hears whole touch sets (two fingers pinch a sticker); the strips and panel
// buttons hear their touches first.
#include <deque>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "shell/SceneMaker.h"

class ZorButton;
class ZorButtonImage;
class ZorImage;
class ZorLayer;
class ZorScroll;
class ZorScrollingMenu;
namespace tw {
class RenderTexture;
}

class Design : public tw::Layer {
public:
    // Autoreleased: a scene holding one new Design.
    static tw::Scene* scene() { return SceneMaker::scene<Design>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Design* create() { return SceneMaker::create<Design>(); }
    ~Design() override;

    // --- touches and keys -----------------------------------------------------
    void touchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    // A lost touch ends like a lifted one, so no finger is left holding a sticker.
    void touchesCancelled(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void keyBackClicked() override;

    // --- painting -------------------------------------------------------------
    // One dab of the brush at a window point (no rainbow step).
    void draw_dab(tw::Point at);
    // The dabs of a finger that moved from `previous` to `current` (window points), with
    // a rainbow step after each while the rainbow pencil is chosen.
    void draw_stroke(tw::Point current, tw::Point previous);
    // The rainbow pencil's next colour, put on the brush.
    void rainbow_step();
    // Canvas back to transparent; every sticker on the picture put away (see put_away).
    void clear_picture();

    // --- the drop-down menu and the ways out ------------------------------------
    void set_in();
    void set_out();
    void set_menu(float dt);
    void level_call(float dt);
    void pre_view(float dt);

    // --- panels and stickers --------------------------------------------------
    void Scrolling_Menu_Touch(tw::Node* item);
    void Paint1_Menu_Touch(tw::Node* item);
    void Brush_Menu_Touch(tw::Node* item);
    void Buttons_Menu_Touch(tw::Node* item);
    void Stickers_Menu_Touch(tw::Node* item);
    // The share button's callback; the button lies off the page, so nothing calls it.
    void Share_Menu_Touch(tw::Node* item);
    void Hide_All_Panel();
    // Slides a bottom strip in from `fromX` page units to the left edge and opens it.
    void show_panel(ZorScroll* panel, float fromX);
    // What a moving touch set does to the sticker under the finger.
    void sticker_gestures(const tw::TouchSet& touches);

    void ScaleMyView_Init();
    void ScaleMyView(float dt);
    // The host message-bridge selector; the message needs no answer.
    void ChangeLabelSelector(tw::Node* node, void* data);

    // --- members, in the order the screen is built ---------------------------------
    ZorImage* bad_picture = nullptr;
    ZorLayer* patient_layer = nullptr;
    int character = 1;
    ZorImage* patient_body = nullptr;
    ZorImage* patient_face = nullptr;
    ZorImage* road_a = nullptr;
    ZorImage* road_b = nullptr;
    tw::Size window_size;
    // Window points (origin bottom left) of the touch last reported.
    tw::Point touch_point;
    ZorImage* background = nullptr;
    ZorImage* home_picture = nullptr;
    ZorImage* main_panel = nullptr;
    ZorImage* bottom_panel = nullptr;
    ZorButtonImage* panel_menu_buttons[5] = {};
    ZorScrollingMenu* panel_menu = nullptr;
    ZorButtonImage* brush_items[12] = {};
    ZorButtonImage* swatch_items[24] = {};
    // Red, green, blue of the pencil colour.
    int paint_colour[3] = {0, 0, 0};
    ZorButtonImage* share_action_button = nullptr;
    ZorButton* share_action_menu = nullptr;
    ZorButtonImage* swatch_overlay_items[24] = {};
    ZorButtonImage* clip_art_items_1[10] = {};
    ZorButtonImage* clip_art_items_2[10] = {};
    tw::RenderTexture* canvas = nullptr;
    ZorImage* brush = nullptr;
    // Tag of the sticker under the finger for this touch; 0 for none.
    int selected_sticker = 0;
    // The finger that took the selected sticker (-1: none): while it is down, it keeps
    // the sticker; another finger may only pinch it with it.
    int sticker_finger = -1;
    int sticker_count = 0;
    ZorImage* newest_sticker = nullptr;
    ZorImage* settings_button = nullptr;
    ZorImage* menu_button = nullptr;
    ZorImage* sound_button = nullptr;
    ZorImage* share_button = nullptr;
    ZorImage* next_button = nullptr;
    ZorImage* previous_button = nullptr;
    // 0 closed, 2 opening, 1 open, -2 closing, 50 leaving.
    int menu_state = 0;
    int top_bar_hidden = 0;
    int rainbow_colour[3] = {255, 0, 0};
    int rainbow_on = 0;
    int rainbow_phase = 1;
    // 1 one finger (drag), 2 two fingers (pinch).
    int touch_mode = 1;

    // Sticker n (from 0) has this tag plus n.
    static constexpr int kFirstStickerTag = 999999;
    // Where Clear parks the stickers, in window points: far outside any screen.
    static constexpr float kParkedX = 54665464.0f;
    static constexpr float kParkedY = 6465465856.0f;
    // The most stickers the picture holds at once. Every one on it is drawn each frame;
    // with this many a frame costs about 2 ms on the desktop, an eighth of its 1/60 s,
    // which leaves a slower phone its room, and they already cover the picture some eight
    // times over, so a child tapping the strip on and on sees no limit. Past it, each new
    // sticker takes the place of the one at the bottom of the pile (placed or moved
    // longest ago), most often hidden under the rest by then.
    static constexpr int kMostStickersOnPicture = 200;
    // Put-away stickers stay in the scene, as the dumps show them, but each costs memory,
    // so of a long visit only the ones put away last are kept; older ones are let go.
    static constexpr size_t kPutAwayStickersKept = 1000;

protected:
    friend struct SceneMaker;
    Design() = default;
    bool init();

private:
    void add_panels();
    void add_top_bar();
    // The brush's colour: the one the rainbow walk has reached, or the pencil's.
    void apply_colour(const int colour[3]);
    // A sticker of `file` at the last scrolling-menu release point, flying in.
    void add_sticker(const std::string& file);
    // The sticker with tag `tag` while it is on the picture, or null.
    tw::Node* sticker(int tag) const;
    // Sticker n (from 0) off the picture for good: parked far away, its flight stopped,
    // passed by when drawing and by fingers; it keeps its tag and stays counted.
    void put_away(int n);
    // The sticker on the picture drawn first, under all the others; -1 for none.
    int bottom_sticker() const;
    // Where a window point lands in this layer (the host's squeeze may scale it).
    tw::Point local(tw::Point window) const;
    void press_top_bar(tw::Point at);
    void end_touch();
    void inspect();

    // The five strips this visit made, so that leaving clears only its own globals.
    ZorScroll* panels_[5] = {};
    // Sticker n at index n while it is on the picture, null once put away; the layer
    // keeps them alive.
    std::vector<tw::Node*> stickers_;
    int stickers_on_picture_ = 0;
    // Put-away stickers still in the scene, the earliest first.
    std::deque<tw::Node*> put_away_;
    // The limit of the picture is logged the first time a visit reaches it.
    bool told_sticker_limit_ = false;
};
