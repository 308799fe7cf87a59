/*
 * Runs the machinery the treatment scenes share: a scrolling road, a patient whose face blinks and
 * reacts, a top bar with a drop-down menu, a tool panel with rewards, and a masked cut-out view. A
 * scene calls begin_treatment first, then the build steps it needs, and register_state last.
 * Touches go through read_touch, which sets the touch_point that the hit tests use. A tool's round
 * runs button_start, button_completion and button_end, then golden_particle if its flag says the
 * task is done, and phase_done after the last one. tool_state, menu_state and face_state act as
 * locks between these paths, and one-shot timers release them.
 */
#include "treatment/TreatmentView.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorNavigation.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseBackIn.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseBackOut.h"
#include "kit/actions/ZorEaseElasticIn.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorEaseOut.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRepeat.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorRotateBy.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/effects/ZorActionEffects.h"
#include "screens/Phase_Select.h"
#include "screens/SelectionView.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/ScreenFit.h"
#include "shell/demoClass.h"
#include "engine/actions/Animate.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/actions/grid/NodeGrid.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"

namespace {

constexpr const char* kSelectorGroup = "HelloWorldSelectors";

// Where each patient stands: body and face pictures and places, character 1..4.
struct Patient {
    const char* body;
    const char* face;
    float faceY;
};
// Indexed by character - 1, so the order of the rows is the character numbering used in the
// picture names. The faces share kFaceX and differ only in height.
constexpr Patient kPatients[4] = {
    {"char1_body.png", "char1_small_1.png", 770},
    {"char2_body.png", "char2_small_1.png", 740},
    {"char3_body.png", "char3_small_1.png", 760},
    {"char4_body.png", "char4_small_1.png", 740},
};
constexpr tw::Point kBodyAt{389, 350};
constexpr float kFaceX = 395;

// The road: two copies side by side, 300 page units a second to the left.
constexpr float kRoadY = 990;
constexpr float kRoadPiece = 768;
// Positions are centres. A 768-wide piece centred at 384 spans 0 to 768, so by -384 its right edge
// has reached 0 and it has left the page.
constexpr float kRoadWrapA = -384;
constexpr float kRoadWrapB = -368;

// Top bar and its drop-down menu.
constexpr tw::Point kBarHome{120, 920};
constexpr tw::Point kPreviousHome{120, 800};
// The open menu button takes the place where the previous button rests, so that button has to move
// down to kPreviousOpen; sound fits between them at 680.
constexpr tw::Point kMenuOpen{120, 800};
constexpr tw::Point kSoundOpen{120, 680};
constexpr tw::Point kPreviousOpen{120, 560};
// Must outlast the slowest bar animation, the 0.5 s turn of the previous button in set_out;
// otherwise the menu would take touches while its buttons still move.
constexpr float kMenuSettle = 0.6f;
constexpr float kLeaveDelay = 0.4f;

// Tool panel.
constexpr tw::Point kPanelShown{384, 150};
// Below the visible page, where a panel button waits while another one is shown.
constexpr tw::Point kPanelParked{500, -550};
constexpr tw::Point kToolAway{384, -300};
constexpr float kPanelSwitch = 0.05f;
constexpr float kToolFlight = 0.4f;
constexpr int kArrowBright = 250;

// Rewards.
constexpr tw::Point kStarsAt{380, 158};
constexpr tw::Point kConfettiAt{384, 512};

// Both 0 and 5 become 1. The result indexes kPatients and goes into file names, so it must stay
// within 1..4.
int clampCharacter(int c) { return c < 1 || c > 4 ? 1 : c; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation steps

bool TreatmentView::begin_treatment() {
    // Analytics is optional: when the object cannot be created the scene starts without it.
    if (GoogleAnalytics* analytics = GoogleAnalytics::create()) {
        addChild(analytics);
        analytics->call_google_analytics(traits_.screen_name);
    }
    setTouchEnabled(true);
    setKeypadEnabled(true);

    returning_tool = 0;
    panel_index = 0;
    // Fixed here for the whole scene. The sprite sheets, body and face are chosen from it, so this
    // step has to come before load_patient_frames and build_patient.
    character = clampCharacter(all_character);
    tool_state = 0;
    loop_sound_on = 0;
    return true;
}

// Each kind names one sheet of the current character: "blk" for character 2 loads char2_blk.plist.
// face_animation and the look pictures find their frames by name in this cache, so a kind must be
// loaded before it is played.
void TreatmentView::load_patient_frames(std::initializer_list<const char*> kinds) {
    for (const char* kind : kinds)
        tw::SpriteFrameCache::instance().addSpriteFramesWithFile(
            ZorString::stringWithFormat("char%d_%s.plist", character, kind)->str());
}

void TreatmentView::build_road() {
    road_a = page::picture(this, "general_road.png", 384, kRoadY);
    road_b = page::picture(this, "general_road.png", 384 + kRoadPiece, kRoadY);
    road_a->setExtendsToMargins(true);
    road_b->setExtendsToMargins(true);
    // Takes the spacing from where the first piece really stands, the same sum road_scroll uses
    // when it wraps a piece, so the gap between the two stays the same.
    road_b->applyPositionX(road_a->fetchPositionX() + page::x(kRoadPiece));
    for (ZorImage* road : {road_a, road_b})
        road->applyAction(ZorRepeatForever::applyRepeatForever(ZorMoveBy::applyMove(0.1f, page::x(-30), 0)));
    // The two moves above run left without end; this callback brings a piece back round. At 300
    // units a second one piece length passes in 768 / 300 = 2.56 s.
    ZorTimer::ZorSchedule(this, &TreatmentView::road_scroll);
}

void TreatmentView::build_background() {
    background = page::picture(this, "general_background.png", 384, 512);
    background->setExtendsToMargins(true);
}

// Without a parent the pictures go straight onto the scene. A scene that needs the patient as one
// node, for instance to draw it into the view texture, passes its own layer.
void TreatmentView::build_patient(tw::Node* parent) {
    if (!parent) parent = this;
    const Patient& p = kPatients[character - 1];
    patient_body = page::picture(parent, p.body, kBodyAt.x, kBodyAt.y);
    patient_face = page::picture(parent, p.face, kFaceX, p.faceY);
}

// Hints are numbered in the order they are added. button_start shows hint k for tool k, counted
// from 1, so hints[0] belongs to no panel tool and is free for the scene's own use.
void TreatmentView::add_hint(const char* file, float x, float y) {
    if (hint_count >= kMaxHints) {
        tw::logError("TreatmentView: no room for hint %s", file);
        return;
    }
    ZorImage* hint = page::picture(this, file, x, y, 4);
    // Present but shrunk to nothing; show_hint and hide_hint work purely by scaling, so the hop
    // can go on underneath.
    hint->applyScale(0);
    // The largest repeat count: the hop never ends.
    hint->applyAction(ZorRepeat::applyRepeat(
        ZorSequence::applySequence(ZorDelayTime::applyDelayTime(2.2f),
                                   ZorEaseBackInOut::applyAction(ZorJumpBy::applyJump(1.0f, 0, 0, page::y(10), 1))),
        UINT_MAX));
    hints[hint_count++] = hint;
}

void TreatmentView::build_hints(std::initializer_list<const char*> files, float x, float y) {
    for (const char* f : files) add_hint(f, x, y);
}

// The order top, bottom, left, right must match kLooks in look_at_finger, which pairs region and
// face picture by index.
void TreatmentView::build_look_regions() {
    constexpr struct {
        const char* file;
        float x, y;
    } kRegions[4] = {{"move_1.png", 384, 950}, {"move_1.png", 384, 350}, {"move_2.png", 84, 612}, {"move_2.png", 684, 612}};
    for (int i = 0; i < 4; ++i) {
        look_regions[i] = page::picture(this, kRegions[i].file, kRegions[i].x, kRegions[i].y);
        // The pictures serve only as hit areas. look_at_finger asks their bounding boxes directly,
        // because touched() would turn down a hidden node.
        look_regions[i]->applyHidden(true);
    }
}

void TreatmentView::build_pad(const char* padFile, std::initializer_list<tw::Point> ticks) {
    pad_layer = ZorLayer::layerAdd(this);
    reorderChild(pad_layer, 16);
    // Waits off the right side of the page; pad_in slides it to 0 and later out to the left at
    // -1000. The ticks are children of the layer and travel with it.
    pad_layer->applyPosition(page::x(1000), 0);
    page::picture(pad_layer, padFile, 384, 512);
    int i = 0;
    for (tw::Point t : ticks) {
        if (i >= kMaxTicks) break;
        pad_ticks[i++] = page::picture(pad_layer, "phase1_RIGHT-SIGN.png", t.x, t.y);
    }
}

void TreatmentView::build_starter(const char* machineFile, float x, float y) {
    starter_base = page::picture(this, "phase1_starter1.png", -384, 875, 4);
    joystick = page::picture(this, "phase1_starter2.png", -384, 875, 4);
    joystick->applyScale(page::meanScale());
    if (machineFile) machine = page::picture(this, machineFile, x, y, 4);
}

void TreatmentView::build_tray() { tool_tray = page::picture(this, "phase1_Plate.png", 384, -500, 4); }

void TreatmentView::build_hand_plate() { hand_plate = page::picture(this, "general_Hand-Plate.png", -484, 360, 4); }

// The position in the list is the tool's index in panel_buttons, tools_in_hand and the flags. The
// list should hold traits_.tool_count files, since later loops and lookups run to that count.
void TreatmentView::build_panel(std::initializer_list<const char*> files, int z) {
    int i = 0;
    for (const char* f : files) {
        if (i >= kMaxTools) break;
        panel_buttons[i++] = page::picture(this, f, 384, -500, z);
    }
}

// The arrows start beyond the two sides of the page, 868 on the right and -100 on the left, until
// the scene brings them in.
void TreatmentView::build_panel_arrows() {
    panel_next = page::picture(this, "next.png", 868, 200, 4);
    panel_next->applyScale(page::meanScale());
    panel_prev = page::picture(this, "privios.png", -100, 200, 4);
    panel_prev->applyScale(page::meanScale());
}

// List the tools in the same order as the panel files: button_start hides panel_buttons[k - 1] and
// shows tools_in_hand[k - 1] as a pair.
void TreatmentView::build_tools_in_hand(std::initializer_list<HandTool> tools) {
    int i = 0;
    for (const HandTool& t : tools) {
        if (i >= kMaxTools) break;
        ZorImage* tool = page::picture(this, t.file, 384, -500, 4);
        tool->applyHidden(true);
        // The anchor is the point of the picture that lands on the finger, as button_start places
        // the tool at touch_point.
        tool->applyAnchorPoint(t.anchor_x, t.anchor_y);
        tools_in_hand[i++] = tool;
    }
}

void TreatmentView::schedule_blinking() {
    ZorTimer::ZorSchedule(this, &TreatmentView::blinking, traits_.blink_seconds);
}

void TreatmentView::build_top_bar() {
    const float mean = page::meanScale();
    settings_button = page::picture(this, "setting.png", kBarHome.x, kBarHome.y, 5);
    settings_button->applyScale(mean);
    menu_button = page::picture(this, "menu.png", kBarHome.x, kBarHome.y, 5);
    // Menu and sound lie folded under the settings button. At scale 0 touched() refuses them, so
    // they cannot be pressed until set_in has grown them.
    menu_button->applyScale(0);
    // The values 1 and 3 of all_sound both mean on; 0 means off.
    sound_button = page::picture(this, all_sound == 3 || all_sound == 1 ? "sound-on.png" : "sound-off.png", kBarHome.x,
                                 kBarHome.y, 5);
    sound_button->applyScale(0);
    share_button = page::picture(this, "share.png", kBarHome.x, kBarHome.y, 5);
    // Transparent rather than hidden: show_top_bar and hide_top_bar switch visibility and leave
    // this alpha as it is.
    share_button->applyAlpha(0);
    next_button = page::picture(this, "next.png", 690, 920, 5);
    next_button->applyScale(mean);
    next_button->applyAlpha(0);
    previous_button = page::picture(this, "privios.png", kPreviousHome.x, kPreviousHome.y, 5);
    previous_button->applyScale(mean);
    menu_state = 0;
    top_bar_hidden = 0;
}

void TreatmentView::register_bridge() {
    // The group is emptied before this scene adds its entry. The other way round, the new entry
    // would be removed with the old ones.
    tw::HostBridge::RemoveSelectorsInGroup(kSelectorGroup);
    tw::HostBridge::AddSelector(kSelectorGroup, "ChangeLabelSelector", this,
                                tw::callNodeDataSelector(&TreatmentView::ChangeLabelSelector));
    demoClass::ZorPromotion_ShowHomeScreenPopup(false);
}

void TreatmentView::apply_screen_fit() {
    ScaleMyView_Init();
    ZorTimer::ZorSchedule(this, &TreatmentView::ScaleMyView);
}

// Call this once the scene is built: hint_count is read here, so a hint added afterwards would not
// be watched. Members are handed over by address, which lets pointers such as star_particle still
// be null at this point. The scene adds its own fields through register_phase_state at the end.
void TreatmentView::register_state() {
    auto& r = tw::StateRegistry::instance();
    r.setClassName(this, traits_.class_name);
    r.watchInt(this, "character", &character);
    r.watchInt(this, "tool_state", &tool_state);
    r.watchInt(this, "panel_index", &panel_index);
    r.watchInt(this, "returning_tool", &returning_tool);
    r.watchInt(this, "menu_state", &menu_state);
    r.watchInt(this, "top_bar_hidden", &top_bar_hidden);
    r.watchInt(this, "face_state", &face_state);
    r.watchFloat(this, "touch_point.x", &touch_point.x);
    r.watchFloat(this, "touch_point.y", &touch_point.y);
    r.watchInt(this, "loop_sound_on", &loop_sound_on);
    r.watchInt(this, "loop_sound_id", &loop_sound_id);
    r.watchNode(this, "road_a", &road_a);
    r.watchNode(this, "road_b", &road_b);
    r.watchNode(this, "background", &background);
    r.watchNode(this, "bad_picture", &bad_picture);
    r.watchNode(this, "patient_body", &patient_body);
    r.watchNode(this, "patient_face", &patient_face);
    r.watchNodeArray(this, "panel_buttons", panel_buttons, static_cast<size_t>(traits_.tool_count));
    r.watchNodeArray(this, "tools_in_hand", tools_in_hand, static_cast<size_t>(traits_.tool_count));
    r.watchNodeArray(this, "hints", hints, static_cast<size_t>(hint_count));
    r.watchNode(this, "panel_next", &panel_next);
    r.watchNode(this, "panel_prev", &panel_prev);
    r.watchNode(this, "tool_tray", &tool_tray);
    r.watchNode(this, "hand_plate", &hand_plate);
    r.watchNode(this, "tip_bubble", &tip_bubble);
    r.watchNodeArray(this, "look_regions", look_regions, 4);
    r.watchNode(this, "machine", &machine);
    r.watchNode(this, "starter_base", &starter_base);
    r.watchNode(this, "joystick", &joystick);
    r.watchNode(this, "settings_button", &settings_button);
    r.watchNode(this, "menu_button", &menu_button);
    r.watchNode(this, "sound_button", &sound_button);
    r.watchNode(this, "share_button", &share_button);
    r.watchNode(this, "next_button", &next_button);
    r.watchNode(this, "previous_button", &previous_button);
    r.watchNode(this, "pad_layer", &pad_layer);
    r.watchNodeArray(this, "pad_ticks", pad_ticks, kMaxTicks);
    r.watchNode(this, "star_particle", &star_particle);
    r.watchNode(this, "magnifier_mask", &magnifier_mask);
    r.watchNode(this, "view_texture", &view_texture);
    register_phase_state();
}

// ---------------------------------------------------------------------------------------
// Cut-out view

ZorImage* TreatmentView::add_mask(const char* file, float x, float y) {
    magnifier_mask = page::picture(this, file, x, y, 1);
    magnifier_mask->applyScale(page::meanScale());
    magnifier_mask->applyColor(255, 255, 255);
    // The result is the target times (1 - mask alpha), and the mask's own colour drops out. Where
    // the mask is opaque the target falls to 0, where it is clear the target stays, and at alpha
    // 0.25 three quarters remain.
    magnifier_mask->setBlendFunc({tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA});
    return magnifier_mask;
}

void TreatmentView::build_view_texture() {
    view_texture = tw::RenderTexture::createCoveringView();
    view_texture->setPosition(page::point(384, 512));
    view_texture->setAnchorPoint({0.5f, 0.5f});
    // Blends by the texture's alpha, so the places where the mask has cut it to 0 let the frame
    // beneath show.
    view_texture->sprite()->setBlendFunc({tw::gl::SRC_ALPHA, tw::gl::ONE_MINUS_SRC_ALPHA});
    // Nothing of it shows until the cut-out opens.
    const tw::Rect nothing;
    view_texture->confineTo(&nothing);
    // The z order matters: visit treats children that come before this node as lying under the
    // cut-out, and the rest as ordinary pictures on top.
    addChild(view_texture, 2);
}

// Replaces the whole list. These nodes are what is seen around the hole, and refresh_cut draws
// them in the order given, so list them from back to front.
void TreatmentView::set_outside_list(std::initializer_list<tw::Node*> nodes) {
    outside_count_ = 0;
    for (tw::Node* n : nodes) {
        if (outside_count_ >= kMaxOutside) break;
        outside_list_[outside_count_++] = n;
    }
}

namespace {

// Sums up the window-point box of everything a node would draw (its quads' corners and
// its triangles), drawing nothing.
class DrawnBox final : public tw::Renderer {
public:
    // With nothing taken the corners still hold their inverted start values, the comparison fails
    // and the box is empty. A 100 by 50 quad moved by (10, 20) gives the box 10, 20, 100, 50.
    tw::Rect box() const {
        if (!(x1_ > x0_) || !(y1_ > y0_)) return {};
        return {x0_, y0_, x1_ - x0_, y1_ - y0_};
    }
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const tw::Quad& q) override {
        const float w = q.size.width, h = q.size.height;
        // All four corners are needed: once a quad is turned, any of them may be the outermost
        // one.
        for (tw::Vec2 corner : {tw::Vec2{0, 0}, tw::Vec2{w, 0}, tw::Vec2{0, h}, tw::Vec2{w, h}}) take(q.transform.apply(corner));
    }
    void drawTriangles(const tw::TriangleMesh& mesh) override {
        if (!mesh.vertices) return;
        for (size_t i = 0; i < mesh.triangleCount * 3; ++i) take(mesh.vertices[i].position);
    }
    void pushTarget(tw::RenderTarget*) override {}
    void popTarget() override {}
    void clear(tw::Color4F) override {}
    void setColorMask(bool, bool, bool, bool) override {}

private:
    void take(tw::Vec2 p) {
        x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y);
        x1_ = std::max(x1_, p.x), y1_ = std::max(y1_, p.y);
    }
    float x0_ = FLT_MAX, y0_ = FLT_MAX, x1_ = -FLT_MAX, y1_ = -FLT_MAX;
};

// A node visited on its own, outside the normal walk down the tree, needs its parent's transform
// supplied; without a parent that is the identity.
tw::AffineTransform parentWorld(const tw::Node* n) {
    return n->parent() ? n->parent()->nodeToWorldTransform() : tw::AffineTransform::identity();
}

// One for every cut-out: a scene draws on the main thread, one at a time.
tw::FrameFingerprint& cutPrint() {
    static tw::FrameFingerprint print;
    return print;
}

}  // namespace

// This and the next two only raise the flag. The texture is filled when the scene is next drawn,
// in visit, so opening an open cut-out again costs nothing.
void TreatmentView::clear_texture() { cut_open_ = true; }

void TreatmentView::draw_taxture() { cut_open_ = true; }

void TreatmentView::xray_view(float) { cut_open_ = true; }

void TreatmentView::clear_view_transparent() {
    cut_open_ = false;
    // Forgetting the fingerprint makes the next opening draw the texture afresh, even if the
    // picture would be the same as before.
    cut_printed_ = false;
    cut_box_ = {};
    if (!view_texture) return;
    const tw::Rect nothing;
    view_texture->confineTo(&nothing);
}

bool TreatmentView::is_outside(const tw::Node* node) const {
    for (int i = 0; i < outside_count_; ++i)
        if (outside_list_[i] == node) return true;
    return false;
}

// Brings the texture up to date before a frame is drawn. It measures the mask, confines the
// texture to that box, and redraws only if a fingerprint of the contents differs from the last
// one.
void TreatmentView::refresh_cut() {
    // Only the pixels the mask can touch show anything but the outside, which the
    // frame holds already: the texture keeps just those.
    DrawnBox drawn;
    drawn.setWindowClip(true);
    if (magnifier_mask) magnifier_mask->visit(drawn, parentWorld(magnifier_mask));
    const tw::Rect box = drawn.box();
    view_texture->confineTo(&box);
    // Read back from the texture instead of copied from the box, so that visit clips to exactly
    // the area the texture holds.
    cut_box_ = *view_texture->confinement();
    // A missing mask, or one that draws nothing, gives an empty box and ends here, before the
    // steps below that need a mask.
    if (view_texture->confinedToNothing()) return;

    // Drawn again only when what it would hold changed (a road tile moving through it,
    // the glass moved, a face changing under it).
    tw::FrameFingerprint& print = cutPrint();
    const tw::ViewFit& fit = tw::Stage::instance().viewFit();
    // The view fit is part of the fingerprint, so a change of window size or scale also forces a
    // redraw.
    print.start(fit.frame, fit.scale, fit.offset);
    print.setClipBox(&cut_box_);
    print.setWindowClip(true);
    // A dry run of the same nodes that are drawn below, in the same order. Both passes must cover
    // the same content, or a change could go unnoticed and leave an old picture standing.
    for (int i = 0; i < outside_count_; ++i)
        if (outside_list_[i]) outside_list_[i]->visit(print, parentWorld(outside_list_[i]));
    if (magnifier_mask) magnifier_mask->visit(print, parentWorld(magnifier_mask));
    print.setWindowClip(false);
    print.setClipBox(nullptr);
    if (cut_printed_ && print.value() == cut_print_) return;
    cut_print_ = print.value();
    cut_printed_ = true;
    ++cut_redraws_;

    // The outside over opaque black, as the frame has it, with the mask's hole.
    view_texture->beginWithClear(0, 0, 0, 1);
    for (int i = 0; i < outside_count_; ++i) view_texture->visitNode(outside_list_[i]);
    // Alpha must be writable here: the mask opens its hole by lowering the texture's alpha, and
    // without that the black clear would stay opaque.
    view_texture->setColorMask(true, true, true, true);
    view_texture->visitNode(magnifier_mask);
    view_texture->end();
}

// With the cut-out closed this is the ordinary drawing. With it open the children are walked by
// hand, because those under the texture need different treatment: the outside nodes are drawn in
// full and the others are clipped to the cut box.
void TreatmentView::visit(tw::Renderer& r, const tw::AffineTransform& parentToWorld) {
    if (!cut_open_ || !view_texture) return XTLayer::visit(r, parentToWorld);
    if (!isDrawn()) return;
    if (grid() && grid()->drawThrough(*this, r, parentToWorld)) return;
    // Without a backend nothing is drawn, into the texture either.
    if (tw::Stage::instance().hasRenderer()) refresh_cut();
    tw::MarginsOpen margins(r, reachesMargins_);
    const tw::AffineTransform world = parentToWorld.after(nodeToParentTransform());
    // Turns false when the walk reaches view_texture and stays false after it. This relies on
    // children_ being in drawing order.
    bool under = true;
    const bool nothing = cut_box_.size.width <= 0 || cut_box_.size.height <= 0;
    auto show = [&](tw::Node* child) {
        if (child == view_texture) under = false;
        if (!under || is_outside(child)) return child->visit(r, world);
        // Under the texture and not in it: it shows through the hole only.
        if (nothing) return;
        // Beyond the box the texture covers nothing, so without this clip the hidden content would
        // show in the open scene. Inside the box the texture itself hides whatever the hole leaves
        // out.
        tw::ClipTo clip(r, cut_box_);
        child->visit(r, world);
    };
    // Keeps the usual order: children with negative z, then the layer itself, then the rest.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder() < 0; ++i) show(children_[i]);
    draw(r, world);
    for (; i < children_.size(); ++i) show(children_[i]);
}

// ---------------------------------------------------------------------------------------
// Road and patient

void TreatmentView::road_scroll(float) {
    // A piece that has gone off is set one length behind the other piece's present position, not
    // at a fixed spot. If a late frame brings the first piece to -390, the second is at 378 and
    // the first goes to 1146, so the spacing holds at 768.
    const float x = road_a->fetchPositionX();
    if (x <= page::x(kRoadWrapA))
        road_a->applyPosition(road_b->fetchPositionX() + page::x(kRoadPiece), road_a->fetchPositionY());
    else if (road_b->fetchPositionX() <= page::x(kRoadWrapB))
        road_b->applyPosition(road_a->fetchPositionX() + page::x(kRoadPiece), road_b->fetchPositionY());
}

// Builds the frames from first to last, both included: "blk", 1, 5 for character 2 asks for
// char2_blk_1.png to char2_blk_5.png. A missing frame is logged and skipped, which shortens the
// animation; if none is found the result is null.
tw::Animate* TreatmentView::face_animation(const char* kind, int first, int last, float delay) const {
    std::vector<tw::SpriteFrame*> frames;
    for (int f = first; f <= last; ++f) {
        ZorString* name = ZorString::stringWithFormat("char%d_%s_%d.png", character, kind, f);
        if (tw::SpriteFrame* frame = tw::SpriteFrameCache::instance().spriteFrameByName(name->str()))
            frames.push_back(frame);
        else
            tw::logError("%s: no face frame %s", traits_.class_name, name->str().c_str());
    }
    if (frames.empty()) return nullptr;
    return tw::Animate::create(tw::Animation::createWithSpriteFrames(frames, delay));
}

void TreatmentView::blinking(float) {
    // Some scenes let the patient blink only while no tool is in use, so that a blink does not cut
    // into a reaction.
    if (traits_.blink_waits_for_idle && tool_state != 0) return;
    // State 2 means an animation owns the face, and look_at_finger keeps off until set_orignal
    // returns it to 0.
    face_state = 2;
    patient_face->applyAction(face_animation("blk", 1, 5, 0.1f));
    blink_extra();
    // Just after the animation: five frames of 0.1 s take 0.5 s. happy and sad follow the same
    // pattern, with 0.60 s against 0.63 and 0.45 s against 0.55.
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_orignal, 0.51f);
}

void TreatmentView::set_orignal(float) {
    face_state = 0;
    if (tw::SpriteFrame* frame = tw::SpriteFrameCache::instance().spriteFrameByName(
            ZorString::stringWithFormat("char%d_blk_1.png", character)->str()))
        patient_face->setDisplayFrame(frame);
}

void TreatmentView::happy() {
    face_state = 2;
    patient_face->applyAction(face_animation("hpy", 1, 4, 0.15f));
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_orignal, 0.63f);
}

void TreatmentView::sad() {
    face_state = 2;
    patient_face->applyAction(face_animation("sad", 1, 3, 0.15f));
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_orignal, 0.55f);
}

// Turns the eyes toward the region under the finger. If regions overlap the first in the list
// wins, and outside them the face looks straight ahead. State 1 records that the finger set the
// face, so that lifting it can undo this.
void TreatmentView::look_at_finger() {
    if (face_state >= 2 || !face_may_follow()) return;
    static constexpr const char* kLooks[4] = {"char%d_lka_2.png", "char%d_lka_4.png", "char%d_lka_1.png",
                                              "char%d_lka_3.png"};
    const char* look = "char%d_blk_1.png";
    for (int i = 0; i < 4; ++i) {
        if (look_regions[i]->boundingBox().containsPoint(touch_point)) {
            look = kLooks[i];
            break;
        }
    }
    if (tw::SpriteFrame* frame =
            tw::SpriteFrameCache::instance().spriteFrameByName(ZorString::stringWithFormat(look, character)->str()))
        patient_face->setDisplayFrame(frame);
    face_state = 1;
}

void TreatmentView::face_back_on_release() {
    // State 2 is left alone: an animation is playing and its own timer will restore the face.
    if (face_state == 1) set_orignal(0);
}

// ---------------------------------------------------------------------------------------
// Top bar

void TreatmentView::show_top_bar() {
    top_bar_hidden = 0;
    for (ZorImage* item : {settings_button, menu_button, sound_button, share_button, next_button, previous_button})
        if (item) item->applyHidden(false);
}

void TreatmentView::hide_top_bar() {
    top_bar_hidden = 1;
    for (ZorImage* item : {settings_button, menu_button, sound_button, share_button, next_button, previous_button})
        if (item) item->applyHidden(true);
}

void TreatmentView::press_top_item(ZorImage* item, float delay) {
    ZorActionEffects::ZorEntryAction(item, 0.2f, delay, ActionEffectSquash);
    item->applyScale(0.1f);
}

// Returns true when a control was hit, even if its state made it ignore the press, so the caller
// can tell the touch landed on the bar. menu_state is 0 closed, 1 open, 2 opening, -2 closing and
// 50 leaving; the menu and sound buttons answer only in state 1.
bool TreatmentView::touch_top_bar() {
    if (top_bar_hidden != 0) return false;
    const char* sound = traits_.top_bar_sound;
    if (touched_control(settings_button)) {
        if (menu_state == 0 || menu_state == 1) {
            settings_button->stopAllActions();
            if (menu_state == 0) {
                menu_state = 2;
                set_in();
            } else {
                menu_state = -2;
                set_out();
            }
            // Until this fires the state is 2 or -2, and a second tap on settings does nothing.
            ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_menu, kMenuSettle);
            ZorActionEffects::ZorEntryAction(settings_button, 0.2f, 0.1f, ActionEffectPulse);
            ZorSound::playEffect(sound);
        }
        return true;
    }
    if (touched_control(menu_button)) {
        if (menu_state == 1) {
            menu_state = 50;
            menu_button->stopAllActions();
            ZorSound::stopAllEffects();
            ZorSound::playEffect(sound);
            press_top_item(menu_button, 0.1f);
            // The delay leaves time for the press effect and its sound, since level_call stops the
            // effects and changes the scene.
            ZorTimer::ZorScheduleOnce(this, &TreatmentView::level_call, kLeaveDelay);
        }
        return true;
    }
    if (touched_control(sound_button)) {
        if (menu_state == 1) {
            sound_button->stopAllActions();
            ZorSound::playEffect(sound);
            press_top_item(sound_button, 0.2f);
            // Switching off stores 0 and switching on stores 1, so a starting value of 3 does not
            // come back. Music returns at half volume, effects at full.
            if (all_sound == 3 || all_sound == 1) {
                sound_button->imageChange("sound-off.png");
                ZorSound::applyEffectsVolume(0);
                ZorSound::applyMusicVolume(0);
                all_sound = 0;
            } else if (all_sound == 0) {
                sound_button->imageChange("sound-on.png");
                ZorSound::applyEffectsVolume(1.0f);
                ZorSound::applyMusicVolume(0.5f);
                all_sound = 1;
            }
        }
        return true;
    }
    if (touched_control(previous_button)) {
        // Unlike the two above, this button works with the menu open or closed, as it is on show
        // in both cases.
        menu_state = 50;
        previous_button->stopAllActions();
        ZorSound::stopAllEffects();
        ZorSound::playEffect(sound);
        press_top_item(previous_button, 0.1f);
        ZorTimer::ZorScheduleOnce(this, &TreatmentView::pre_view, kLeaveDelay);
        return true;
    }
    return false;
}

// The buttons drop out one after another, at 0.1, 0.2 and 0.3 s. The previous button is already
// full size and only moves and turns; set_out plays the same in reverse.
void TreatmentView::set_in() {
    const float mean = page::meanScale();
    menu_button->applyAction(ZorEaseBackOut::applyAction(ZorMoveTo::applyMove(0.1f, page::x(kMenuOpen.x), page::y(kMenuOpen.y))));
    menu_button->applyAction(ZorScaleTo::applyScale(0.1f, mean));
    menu_button->applyAction(ZorRotateBy::applyRotate(0.2f, -360));
    sound_button->applyAction(ZorEaseBackOut::applyAction(ZorMoveTo::applyMove(0.2f, page::x(kSoundOpen.x), page::y(kSoundOpen.y))));
    sound_button->applyAction(ZorScaleTo::applyScale(0.2f, mean));
    sound_button->applyAction(ZorRotateBy::applyRotate(0.3f, -360));
    previous_button->applyAction(
        ZorEaseBackOut::applyAction(ZorMoveTo::applyMove(0.3f, page::x(kPreviousOpen.x), page::y(kPreviousOpen.y))));
    previous_button->applyAction(ZorRotateBy::applyRotate(0.4f, -360));
}

void TreatmentView::set_out() {
    menu_button->applyAction(ZorEaseBackIn::applyAction(ZorMoveTo::applyMove(0.1f, page::x(kBarHome.x), page::y(kBarHome.y))));
    menu_button->applyAction(ZorScaleTo::applyScale(0.1f, 0));
    menu_button->applyAction(ZorRotateBy::applyRotate(0.2f, 360));
    sound_button->applyAction(ZorEaseBackIn::applyAction(ZorMoveTo::applyMove(0.2f, page::x(kBarHome.x), page::y(kBarHome.y))));
    sound_button->applyAction(ZorScaleTo::applyScale(0.2f, 0));
    sound_button->applyAction(ZorRotateBy::applyRotate(0.3f, 360));
    previous_button->applyAction(
        ZorEaseBackIn::applyAction(ZorMoveTo::applyMove(0.4f, page::x(kPreviousHome.x), page::y(kPreviousHome.y))));
    previous_button->applyAction(ZorRotateBy::applyRotate(0.5f, 360));
}

// Keeps the direction by its sign: opening, 2, becomes 1, and closing, -2, becomes 0.
void TreatmentView::set_menu(float) { menu_state = menu_state > 0 ? 1 : 0; }

void TreatmentView::level_call(float) {
    menu_state = 1;
    ZorSound::stopAllEffects();
    ZorNavigation::presentView(SelectionView::scene());
}

void TreatmentView::pre_view(float) {
    menu_state = 1;
    ZorSound::stopAllEffects();
    ZorNavigation::presentView(Phase_Select::scene());
}

void TreatmentView::hide_top_bar_for_tool() {
    // State 500 is a panel change, not a tool in hand. It ends in tool_entry, which does not show
    // the bar again, so hiding it here would leave it hidden.
    if (tool_state > 0 && top_bar_hidden == 0 && tool_state != 500) hide_top_bar();
}

// ---------------------------------------------------------------------------------------
// Tool panel, tools, rewards

void TreatmentView::tool_exit() {
    panel_buttons[panel_index]->applyPosition(page::x(kPanelParked.x), page::y(kPanelParked.y));
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::tool_entry, kPanelSwitch);
}

void TreatmentView::next_scr() {
    tool_exit();
    ++panel_index;
}

void TreatmentView::pre_scr() {
    tool_exit();
    --panel_index;
}

void TreatmentView::tool_entry(float) {
    const int last = traits_.tool_count - 1;
    // With four tools the last index is 3: there the next arrow is dimmed, and at 0 the previous
    // one.
    panel_next->applyAlpha(panel_index == last ? traits_.dimmed_arrow_opacity : kArrowBright);
    panel_prev->applyAlpha(panel_index == 0 ? traits_.dimmed_arrow_opacity : kArrowBright);
    // Ends the lock of 500 that touch_panel_arrows set for the change.
    tool_state = 0;
    if (panel_index < 0 || panel_index > last) return;
    ZorImage* button = panel_buttons[panel_index];
    button->applyPosition(page::x(kPanelShown.x), page::y(kPanelShown.y));
    ZorActionEffects::ZorEntryAction(button, 0.1f, 0.1f, ActionEffectSquash);
}

// Accepts an arrow only while no tool is in use and there is a panel on that side, which keeps
// panel_index within 0..last. A press on a dimmed arrow returns false and changes nothing.
bool TreatmentView::touch_panel_arrows() {
    if (tool_state != 0) return false;
    const int last = traits_.tool_count - 1;
    ZorImage* arrow = nullptr;
    bool forward = false;
    if (touched_control(panel_next) && panel_index < last) {
        arrow = panel_next;
        forward = true;
    } else if (touched_control(panel_prev) && panel_index > 0) {
        arrow = panel_prev;
    }
    if (!arrow) return false;
    ZorSound::playEffect("other button.mp3");
    tool_state = 500;
    ZorActionEffects::ZorEntryAction(arrow, 0.1f, 0.1f, ActionEffectSquash);
    if (forward)
        next_scr();
    else
        pre_scr();
    return true;
}

// Returns the tool number counted from 1, or 0 for no hit, the same numbering button_start expects
// in tool_state.
int TreatmentView::touch_panel_button() const {
    for (int i = 0; i < traits_.tool_count; ++i)
        if (touched_control(panel_buttons[i])) return i + 1;
    return 0;
}

void TreatmentView::show_hint(int i) {
    // An index without a hint is quietly ignored, so a scene may have fewer hints than tools.
    if (i < 0 || i >= hint_count) return;
    hints[i]->applyAction(
        ZorEaseOut::applyEaseOut(ZorScaleTo::applyScale(0.3f, 0.7f * page::scaleX(), 0.7f * page::scaleY()), 0.3f));
}

void TreatmentView::hide_hint(int i) {
    if (i < 0 || i >= hint_count) return;
    hints[i]->applyAction(ZorEaseElasticIn::applyEaseElasticIn(ZorScaleTo::applyScale(0.5f, 0)));
}

// Expects tool_state to hold the number of the tool just taken, 1 to tool_count; other values,
// such as the panel lock 500, do nothing.
void TreatmentView::button_start() {
    const int k = tool_state;
    if (k < 1 || k > traits_.tool_count) return;
    if (traits_.start_sound) ZorSound::playEffect(traits_.start_sound);
    panel_buttons[k - 1]->applyHidden(true);
    tools_in_hand[k - 1]->applyHidden(false);
    // touch_point is already in the layer's own space, so unlike the page constants it must not go
    // through page::x and page::y.
    tools_in_hand[k - 1]->applyPosition(touch_point.x, touch_point.y);
    show_hint(k);
}

// Sends the tool back to its panel place. The caller sets returning_tool first, counted from 0,
// while tool_state and hints count from 1: for the first tool it is 0 and the hint is 1.
void TreatmentView::button_completion() {
    if (traits_.completion_stops_loop) stop_loop_sound();
    tool_state = traits_.return_state;
    if (returning_tool < 0 || returning_tool >= traits_.tool_count) return;
    ZorImage* tool = tools_in_hand[returning_tool];
    tool->stopAllActions();
    // The hidden panel button has kept its position, which makes it the target of the flight. The
    // timer below has the same length, so the swap in button_end happens on arrival.
    tool->applyAction(ZorMoveTo::applyMove(kToolFlight, panel_buttons[returning_tool]->fetchPositionX(),
                                           panel_buttons[returning_tool]->fetchPositionY()));
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::button_end, kToolFlight);
    hide_hint(returning_tool + 1);
}

void TreatmentView::button_end(float) {
    // Cleared before the reward, because golden_particle and phase_done may put their own state
    // here and that one has to last.
    tool_state = 0;
    if (returning_tool < 0 || returning_tool >= traits_.tool_count) return;
    ZorImage* tool = tools_in_hand[returning_tool];
    tool->applyHidden(true);
    tool->applyPosition(page::x(kToolAway.x), page::y(kToolAway.y));
    ZorImage* button = panel_buttons[returning_tool];
    button->applyHidden(false);
    if (traits_.flags && traits_.flags[returning_tool] == 2) {
        // A flag of 2 means done but not yet rewarded; 5 means rewarded, so using the tool again
        // brings no second shower. It is set before golden_particle, which counts this tool when
        // it checks whether the phase is complete.
        traits_.flags[returning_tool] = 5;
        golden_particle();
    }
    ZorActionEffects::ZorEntryAction(button, 0.1f, 0.1f, ActionEffectSquash);
    if (top_bar_hidden == 1) show_top_bar();
}

bool TreatmentView::all_flags_rewarded() const {
    if (!traits_.flags) return false;
    for (int i = 0; i < traits_.tool_count; ++i)
        if (traits_.flags[i] != 5) return false;
    return true;
}

// A flag of 0 marks a task still to be done. One at 2 is neither open here nor rewarded in
// all_flags_rewarded.
bool TreatmentView::any_flag_open() const {
    if (!traits_.flags) return false;
    for (int i = 0; i < traits_.tool_count; ++i)
        if (traits_.flags[i] == 0) return true;
    return false;
}

void TreatmentView::golden_particle() {
    if (traits_.face_reactions) happy();
    ZorSound::playEffect("Goggles Change.m4a");
    star_particle = tw::ParticleSystem::create("Glodstar.plist");
    star_particle->setPosition(page::point(kStarsAt.x, kStarsAt.y));
    star_particle->setScaleX(page::scaleX());
    star_particle->setScaleY(page::scaleY());
    addChild(star_particle, 10);
    if (!all_flags_rewarded()) return;
    // A negative value in the traits means leave tool_state alone. phase_done may then replace it
    // with done_state.
    if (traits_.golden_done_state >= 0) tool_state = traits_.golden_done_state;
    if (traits_.goggles_before_done) ZorSound::playEffect("Goggles Change.m4a");
    phase_done();
}

void TreatmentView::phase_done() {
    menu_state = 2;
    set_in();
    // Called directly, without the usual wait, so the dropped-down menu takes touches at once.
    set_menu(0);
    for (const char* voice : traits_.done_voices)
        if (voice) ZorSound::playEffect(voice);
    if (traits_.done_state >= 0) tool_state = traits_.done_state;
    tw::ParticleSystem* confetti = tw::ParticleSystem::create("phase_don.plist");
    confetti->setPosition(page::point(kConfettiAt.x, kConfettiAt.y));
    confetti->setScaleX(page::scaleX());
    confetti->setScaleY(page::scaleY());
    addChild(confetti, 10);
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::pad_in, traits_.pad_in_delay);
    phase_done_view();
}

void TreatmentView::pad_in(float) {
    // Both actions start now: one brings the pad in over 1 s, the other waits pad_stay and then
    // takes it out. A stay shorter than 1 s would make the two moves overlap.
    pad_layer->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(1.0f, 0, 0), 1.0f));
    pad_layer->applyAction(ZorSequence::applySequence(
        ZorDelayTime::applyDelayTime(traits_.pad_stay),
        ZorEaseElasticIn::applyEaseElasticIn(ZorMoveTo::applyMove(1.0f, page::x(-1000), 0), 1.0f)));
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_move, traits_.set_move_delay);
    on_pad_in();
}

// Frees the tools again after the celebration, lifting the state phase_done may have set.
void TreatmentView::set_move(float) { tool_state = 0; }

void TreatmentView::sound_set(float) {
    if (loop_sound_on == 1) loop_sound_on = 0;
}

void TreatmentView::start_loop_sound(const char* file) {
    // One loop at a time: a request made while one plays is dropped, so a scene can call this on
    // every finger move without stacking sounds.
    if (loop_sound_on != 0) return;
    loop_sound_on = 1;
    loop_sound_id = static_cast<int>(ZorSound::playEffect(file, true));
}

void TreatmentView::stop_loop_sound() {
    if (loop_sound_on != 1) return;
    loop_sound_on = 0;
    ZorSound::stopEffect(static_cast<unsigned>(loop_sound_id));
}

// ---------------------------------------------------------------------------------------
// Touches and shell

bool TreatmentView::read_touch(const tw::TouchSet& touches) {
    if (touches.size() == 0) return false;
    // Hit boxes live in the layer's space, which the host's squeeze may have scaled.
    touch_point = convertToNodeSpace((*touches.begin())->location());
    return true;
}

// A hidden or fully shrunk parent makes its children untouchable too. Transparency is not looked
// at, so a node at alpha 0 can still be hit.
bool TreatmentView::touched(const tw::Node* node) const {
    if (!node) return false;
    for (const tw::Node* n = node; n && n != this; n = n->parent())
        if (!n->isVisible() || n->scaleX() == 0 || n->scaleY() == 0) return false;
    const tw::Rect box = node->boundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(touch_point);
}

bool TreatmentView::touched_control(const tw::Node* node) const {
    // Buttons are pressed through the window only: in a margin beside it nothing is drawn.
    const tw::Size win = page::window();
    const bool onWindow =
        touch_point.x >= 0 && touch_point.x <= win.width && touch_point.y >= 0 && touch_point.y <= win.height;
    return onWindow && touched(node);
}

// Gives the position in the layer's space even for a node inside a nested layer, so that it can be
// compared with touch_point.
tw::Point TreatmentView::layer_position(const tw::Node* node) const {
    const tw::Node* parent = node->parent();
    if (!parent || parent == this) return node->position();
    return convertToNodeSpace(parent->convertToWorldSpace(node->position()));
}

void TreatmentView::xtDoubleTapGesture(tw::Point) { logTouchPoint(touch_point); }

// The phases go back to character selection at once.
void TreatmentView::keyBackClicked() {
    ZorNavigation::presentView(SelectionView::scene());
    tw::logInfo("Tested OK");
}

void TreatmentView::onExit() {
    // Leaving at once (the back key) stops no effects; a loop of ours would play on
    // over the next screen.
    stop_loop_sound();
    XTLayer::onExit();
}

void TreatmentView::ScaleMyView_Init() { screenFitInit(this); }
void TreatmentView::ScaleMyView(float) { screenFitUpdate(this); }

// Empty, but it must exist: register_bridge hands it to the host bridge as the target of that
// selector.
void TreatmentView::ChangeLabelSelector(tw::Node*, void*) {}
