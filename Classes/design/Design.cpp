/*
 * Builds the painting screen once in init, then turns touch sets into top-bar presses, dabs,
 * strokes or sticker moves. touchesBegan decides what a touch is for: if it finds a sticker,
 * touchesMoved passes later moves to sticker_gestures, otherwise to draw_stroke, and end_touch
 * resets that choice. The strip callbacks paint nothing themselves; they set the brush's colour,
 * picture and blend, which the next dab uses, or call add_sticker. Leaving and the drop-down menu
 * run on one-shot timers, with menu_state turning away taps in the meantime. A sticker's tag minus
 * kFirstStickerTag is its index in stickers_, so a slot is set to null and never erased.
 */
#include "design/Design.h"

#include <cstdlib>
#include <vector>

#include "design/PaintColours.h"
#include "design/StickerPinch.h"
#include "design/StrokePath.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorNavigation.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorEaseBackIn.h"
#include "kit/actions/ZorEaseBackOut.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRotateTo.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/effects/ZorActionEffects.h"
#include "kit/ui/ZorButton.h"
#include "kit/ui/ZorButtonImage.h"
#include "kit/ui/ZorScrollview.h"
#include "screens/Phase_Select.h"
#include "screens/SelectionView.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/ScreenFit.h"
#include "shell/demoClass.h"

namespace {

constexpr const char* kSelectorGroup = "HelloWorldSelectors";
constexpr const char* kClick = "other button.mp3";
constexpr const char* kTopBarClick = "setting button.mp3";

// Page heights: a finger going down paints above the first, a moving finger above the
// second (the strips lie below them); stickers follow a finger only above the third.
constexpr float kTouchPaintLine = 300;
// Being lower than the first line, this lets a stroke run on down to 200. A finger landing at 250
// leaves no dab, but paints as soon as it moves. These are page units, so they go through page::y
// before they meet a window point.
constexpr float kMovePaintLine = 200;
constexpr float kStickerLine = 240;

// Height of the face picture for characters 1 to 4, read at character - 1; init's range check
// keeps that index between 0 and 3.
constexpr float kFaceHeights[4] = {770, 740, 760, 740};

// The source colour is added whole, so it has to be multiplied by its alpha already. A brush pixel
// of alpha 0.25 adds its colour as it stands and leaves 0.75 of the paint beneath; with the erase
// blend it adds nothing and still leaves 0.75.
constexpr tw::BlendFunc kPaintBlend{tw::gl::ONE, tw::gl::ONE_MINUS_SRC_ALPHA};
// Takes paint away in proportion to the brush's own alpha.
constexpr tw::BlendFunc kEraseBlend{tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA};

// Where the bottom strips start and where new stickers fly to, on the page.
constexpr tw::Point kStripOrigin{100, 160};
constexpr tw::Point kStickerLanding{370, 450};
constexpr float kStickerFlight = 0.5f;
// Page x at which a strip starts its slide; show_panel brings it to x 0 in kStripSlide seconds.
constexpr float kColourStripFrom = -1024;
constexpr float kOtherStripFrom = -500;
constexpr float kStripSlide = 1.0f;

constexpr float kTopBarX = 120;

// The format needs exactly one %d: "char%d_body.png" with 3 gives char3_body.png. The result is a
// std::string of its own, so it does not depend on the ZorString behind it.
std::string numbered(const char* format, int n) { return ZorString::stringWithFormat(format, n)->str(); }

// One in `n` draws of the game's random sequence.
bool oneIn(long n) { return lrand48() % n == 1; }

}  // namespace

Design::~Design() {
    // The strips die with this scene; a newer visit may already have put its own there.
    ZorScroll** globals[5] = {&Paint1_Button_Panel_Menu, &Paint2_Button_Panel_Menu, &Brush_Button_Panel_Menu,
                              &Buttons_Button_Panel_Menu, &Stickers_Button_Panel_Menu};
    // If init never got as far as add_panels, panels_ holds nulls; a global is then either already
    // null or different, and nothing is lost.
    for (int i = 0; i < 5; ++i)
        if (*globals[i] == panels_[i]) *globals[i] = nullptr;
}

// ------------------------------------------------------------------------ creation

bool Design::init() {
    if (GoogleAnalytics* analytics = GoogleAnalytics::create()) {
        addChild(analytics);
        analytics->call_google_analytics("Design");
    }
    demoClass::ShowFullScreenAd();

    setTouchEnabled(true);
    setKeypadEnabled(true);
    // Read early because the canvas is centred with it and add_panels works out the strip spacing
    // from it.
    window_size = tw::Director::instance().winSize();
    // The rainbow starts from pure red, but rainbow_on stays 0 until the second pencil is tapped.
    rainbow_colour[0] = 255, rainbow_colour[1] = 0, rainbow_colour[2] = 0;
    rainbow_phase = 1;
    touch_mode = 1;
    sticker_count = 0;
    selected_sticker = 0;
    // all_character is a global that may hold something else; anything outside 1 to 4 becomes 1,
    // since the value goes into file names and into the index of kFaceHeights.
    character = (all_character >= 1 && all_character <= 4) ? all_character : 1;

    tw::SpriteFrameCache::instance().addSpriteFramesWithFile(numbered("char%d_blk.plist", character));
    tw::SpriteFrameCache::instance().addSpriteFramesWithFile(numbered("char%d_lka.plist", character));

    road_a = page::picture(this, "general_road.png", 384, 990);
    road_b = page::picture(this, "general_road.png", 1152, 990);
    background = page::picture(this, "general_background.png", page::kWidth / 2, page::kHeight / 2);
    for (ZorImage* backdrop : {road_a, road_b, background}) backdrop->setExtendsToMargins(true);
    bad_picture = page::picture(this, "general_bad.png", 384, 475);
    patient_layer = ZorLayer::layerAdd(this);
    patient_layer->setPosition(0, 0);
    patient_body = page::picture(patient_layer, numbered("char%d_body.png", character), 389, 350);
    patient_face = page::picture(patient_layer, numbered("char%d_small_1.png", character), 395,
                                 kFaceHeights[character - 1]);

    // The painting covers all the frame shows, margins too, and a stroke goes wherever the finger does.
    canvas = tw::RenderTexture::createCoveringView();
    // Added after the patient and before the panels. Children of equal z are drawn in the order
    // they were added, so moving this call would put the paint under the patient or over the
    // panels.
    canvas->setPosition(window_size.width / 2, window_size.height / 2);
    addChild(canvas);

    brush = ZorImage::imageAdd("Main_Brush_1.png");
    page::applyDesignScale(brush);
    brush->setReachesMargins(true);
    brush->applyColor(255, 0, 0);
    // At z -1 the brush lies beneath the children at z 0. What the player sees of it are the dabs
    // that draw_dab and draw_stroke render into the canvas.
    addChild(brush, -1);

    add_panels();
    add_top_bar();

    // Emptying the group first drops what an earlier visit registered under the same name, so the
    // message reaches this scene alone.
    tw::HostBridge::RemoveSelectorsInGroup(kSelectorGroup);
    tw::HostBridge::AddSelector(kSelectorGroup, "ChangeLabelSelector", this,
                                tw::callNodeDataSelector(&Design::ChangeLabelSelector));
    demoClass::ZorPromotion_ShowHomeScreenPopup(false);

    ScaleMyView_Init();
    ZorTimer::ZorSchedule(this, &Design::ScaleMyView);

    inspect();
    return true;
}

// Each kind of item has its own tag base: 100 for the panel buttons, 1000 brushes, 2000 pencils,
// 3000 and 4000 the two clip art sets. The callbacks subtract the same base to get back the number
// from 1, so a base has to change in both places. All five strips must exist before Hide_All_Panel
// runs at the end, because it works through the globals.
void Design::add_panels() {
    const float design_x = page::scaleX(), design_y = page::scaleY(), mean = page::meanScale();
    main_panel = ZorImage::imageAdd(this, "Mainpanel.png", page::x(640), page::y(512));
    main_panel->applyScaleX(1.2f * design_x);
    main_panel->applyScaleY(1.15f * design_y);
    bottom_panel = ZorImage::imageAdd(this, "panel_down.png", page::x(384), page::y(160));
    bottom_panel->setExtendsToMargins(true);
    bottom_panel->applyScaleX(1.2f * design_x);
    bottom_panel->applyScaleY(1.15f * design_y);

    home_picture = ZorImage::imageAdd(this, "home.png", page::x(1000), page::y(800));
    home_picture->applyScale(mean);
    home_picture->applyAlpha(0);

    // Off the page and invisible: it is there, but no finger can reach it.
    share_action_button = ZorButtonImage::imageAdd("share.png", "share.png", this, &Design::Share_Menu_Touch);
    share_action_button->applyScale(mean);
    share_action_menu = ZorButton::btnAdd(share_action_button, this, page::x(1000), page::y(920));
    share_action_menu->applyAlpha(0);

    auto strip_item = [&](const std::string& file, int tag, void (Design::*call)(tw::Node*)) {
        ZorButtonImage* item =
            call ? ZorButtonImage::imageAdd(file, file, this, call) : ZorButtonImage::imageAdd(file, file);
        item->applyScaleX(design_x);
        item->applyScaleY(design_y);
        // Tag 0 means leave the item untagged, as in the lower pencil strip, which has no callback
        // to read a tag.
        if (tag) item->applyTag(tag);
        return item;
    };
    // The gap is 10 at a window width of 768 and grows with the window: 20 at 1536. The cast drops
    // the fraction, so a width of 1000 gives 13.
    const int spacing = static_cast<int>(window_size.width * 10 / 768);
    const tw::Point origin = page::point(kStripOrigin.x, kStripOrigin.y);
    auto strip = [&](ZorButtonImage** items, int count) {
        tw::Array* list = tw::Array::create();
        for (int i = 0; i < count; ++i) list->addObject(items[i]);
        ZorScroll* panel = ZorScroll::create(list, spacing, origin, SlideHorizontal);
        addChild(panel);
        return panel;
    };

    // The pencils come in two identical strips, one on the other: the lower one shows the
    // colours, the upper one the outlines and takes the taps. The lower items take none,
    // or they would claim the touch before the upper strip heard of it.
    for (int i = 1; i <= 24; ++i) {
        const char* file = i == 1 ? "eraser.png" : i == 2 ? "multicolor.png" : "pencil-icon01.png";
        swatch_items[i - 1] = strip_item(file, 0, nullptr);
        swatch_items[i - 1]->applyEnabled(false);
        // A null means the pencil has no colour of its own, and the item then keeps the colours of
        // its picture.
        if (const int* colour = PaintColours::pencil(i)) {
            paint_colour[0] = colour[0], paint_colour[1] = colour[1], paint_colour[2] = colour[2];
            swatch_items[i - 1]->applyColor(static_cast<float>(paint_colour[0]),
                                            static_cast<float>(paint_colour[1]),
                                            static_cast<float>(paint_colour[2]));
        }
    }
    Paint1_Button_Panel_Menu = strip(swatch_items, 24);
    for (int i = 1; i <= 24; ++i) {
        const char* file = i == 1 ? "eraser.png" : i == 2 ? "multicolor.png" : "pencil-icon02.png";
        swatch_overlay_items[i - 1] = strip_item(file, 2000 + i, &Design::Paint1_Menu_Touch);
    }
    // Outline i covers colour i only while both strips have the same count, item scale, spacing
    // and origin; a change to one strip has to be made to the other.
    Paint2_Button_Panel_Menu = strip(swatch_overlay_items, 24);

    tw::Array* buttons = tw::Array::create();
    for (int i = 1; i <= 5; ++i) {
        const std::string file = numbered("Mainpanel_%d_paint.png", i);
        panel_menu_buttons[i - 1] = ZorButtonImage::imageAdd(file, file, this, &Design::Scrolling_Menu_Touch);
        panel_menu_buttons[i - 1]->applyScale(mean);
        panel_menu_buttons[i - 1]->applyTag(100 + i);
        buttons->addObject(panel_menu_buttons[i - 1]);
    }
    panel_menu = ZorScrollingMenu::createWithArray(buttons);
    panel_menu->alignItemsVerticallyWithPadding(page::y(15));
    panel_menu->setPosition(page::point(640, 570));
    addChild(panel_menu);

    for (int i = 1; i <= 12; ++i)
        brush_items[i - 1] =
            strip_item(numbered("Main_Brush_%d.png", i), 1000 + i, &Design::Brush_Menu_Touch);
    Brush_Button_Panel_Menu = strip(brush_items, 12);
    for (int i = 1; i <= 10; ++i)
        clip_art_items_1[i - 1] =
            strip_item(numbered("Category1_Clip_Art_%d.png", i), 3000 + i, &Design::Buttons_Menu_Touch);
    Buttons_Button_Panel_Menu = strip(clip_art_items_1, 10);
    for (int i = 1; i <= 10; ++i)
        clip_art_items_2[i - 1] =
            strip_item(numbered("Category2_Clip_Art_%d.png", i), 4000 + i, &Design::Stickers_Menu_Touch);
    Stickers_Button_Panel_Menu = strip(clip_art_items_2, 10);

    // The globals may point to a newer visit's strips later on, so this visit keeps its own copies
    // for the destructor and for inspect.
    panels_[0] = Paint1_Button_Panel_Menu;
    panels_[1] = Paint2_Button_Panel_Menu;
    panels_[2] = Brush_Button_Panel_Menu;
    panels_[3] = Buttons_Button_Panel_Menu;
    panels_[4] = Stickers_Button_Panel_Menu;

    Hide_All_Panel();
    // Both pencil strips start from the same x and slide for the same time; otherwise the outlines
    // would drift off their colours.
    show_panel(Paint1_Button_Panel_Menu, kColourStripFrom);
    show_panel(Paint2_Button_Panel_Menu, kColourStripFrom);
}

// Lays out the closed menu. The menu and sound buttons wait at scale 0 in the place of the
// settings button, and the previous button stands at 800. set_out brings them back to these same
// heights (920, 920 and 800), so the two methods have to agree.
void Design::add_top_bar() {
    const float mean = page::meanScale();
    settings_button = page::picture(this, "setting.png", kTopBarX, 920, 5);
    settings_button->applyScale(mean);
    menu_button = page::picture(this, "menu.png", kTopBarX, 920, 5);
    menu_button->applyScale(0);
    // Both 1 and 3 count as sound on; press_top_bar tests the same pair when it switches the
    // sound.
    sound_button = page::picture(this, (all_sound == 1 || all_sound == 3) ? "sound-on.png" : "sound-off.png",
                                 kTopBarX, 920, 5);
    sound_button->applyScale(0);
    share_button = page::picture(this, "share.png", kTopBarX, 920, 5);
    share_button->applyAlpha(0);
    next_button = page::picture(this, "next.png", 690, 920, 5);
    next_button->applyScale(mean);
    next_button->applyAlpha(0);
    previous_button = page::picture(this, "privios.png", kTopBarX, 800, 5);
    previous_button->applyScale(mean);
    menu_state = 0;
    top_bar_hidden = 0;
}

// Hands over the address of each member, not its present value. The counts given for the arrays
// must match their sizes in the class.
void Design::inspect() {
    auto& registry = tw::StateRegistry::instance();
    registry.setClassName(this, "Design");
    registry.watchNode(this, "bad_picture", &bad_picture);
    registry.watchNode(this, "patient_layer", &patient_layer);
    registry.watchInt(this, "character", &character);
    registry.watchNode(this, "patient_body", &patient_body);
    registry.watchNode(this, "patient_face", &patient_face);
    registry.watchNode(this, "road_a", &road_a);
    registry.watchNode(this, "road_b", &road_b);
    registry.watchFloat(this, "window_size.width", &window_size.width);
    registry.watchFloat(this, "window_size.height", &window_size.height);
    registry.watchFloat(this, "touch_point.x", &touch_point.x);
    registry.watchFloat(this, "touch_point.y", &touch_point.y);
    registry.watchNode(this, "background", &background);
    registry.watchNode(this, "home_picture", &home_picture);
    registry.watchNode(this, "main_panel", &main_panel);
    registry.watchNode(this, "bottom_panel", &bottom_panel);
    registry.watchNodeArray(this, "panel_menu_buttons", panel_menu_buttons, 5);
    registry.watchNode(this, "panel_menu", &panel_menu);
    registry.watchNodeArray(this, "brush_items", brush_items, 12);
    registry.watchNodeArray(this, "swatch_items", swatch_items, 24);
    registry.watchIntArray(this, "paint_colour", paint_colour, 3);
    registry.watchNode(this, "share_action_button", &share_action_button);
    registry.watchNode(this, "share_action_menu", &share_action_menu);
    registry.watchNodeArray(this, "swatch_overlay_items", swatch_overlay_items, 24);
    registry.watchNodeArray(this, "clip_art_items_1", clip_art_items_1, 10);
    registry.watchNodeArray(this, "clip_art_items_2", clip_art_items_2, 10);
    registry.watchNode(this, "canvas", &canvas);
    registry.watchNode(this, "brush", &brush);
    registry.watchInt(this, "selected_sticker", &selected_sticker);
    registry.watchInt(this, "sticker_count", &sticker_count);
    registry.watchNode(this, "newest_sticker", &newest_sticker);
    registry.watchNode(this, "settings_button", &settings_button);
    registry.watchNode(this, "menu_button", &menu_button);
    registry.watchNode(this, "sound_button", &sound_button);
    registry.watchNode(this, "share_button", &share_button);
    registry.watchNode(this, "next_button", &next_button);
    registry.watchNode(this, "previous_button", &previous_button);
    registry.watchInt(this, "menu_state", &menu_state);
    registry.watchInt(this, "top_bar_hidden", &top_bar_hidden);
    registry.watchIntArray(this, "rainbow_colour", rainbow_colour, 3);
    registry.watchInt(this, "rainbow_on", &rainbow_on);
    registry.watchInt(this, "rainbow_phase", &rainbow_phase);
    registry.watchInt(this, "touch_mode", &touch_mode);
    // The strips by the names the game keeps them under.
    registry.watchNode(this, "Paint1_Button_Panel_Menu", &panels_[0]);
    // The strips are watched through panels_ and not through the globals, which another visit may
    // have pointed elsewhere.
    registry.watchNode(this, "Paint2_Button_Panel_Menu", &panels_[1]);
    registry.watchNode(this, "Brush_Button_Panel_Menu", &panels_[2]);
    registry.watchNode(this, "Buttons_Button_Panel_Menu", &panels_[3]);
    registry.watchNode(this, "Stickers_Button_Panel_Menu", &panels_[4]);
}

// ------------------------------------------------------------------------- touches

tw::Point Design::local(tw::Point window) const { return convertToNodeSpace(window); }

// Turns a tag into an index. Tag 0, the value for no sticker, gives a negative index and so null,
// which lets callers pass selected_sticker unchecked.
tw::Node* Design::sticker(int tag) const {
    const int n = tag - kFirstStickerTag;
    if (n < 0 || n >= static_cast<int>(stickers_.size())) return nullptr;
    return stickers_[static_cast<size_t>(n)];  // null once put away
}

namespace {
// Fingers are matched by id; a null entry in the set is passed over, and null comes back if the
// finger is not in it.
tw::Touch* fingerIn(const tw::TouchSet& touches, int id) {
    for (tw::Touch* t : touches)
        if (t && t->id() == id) return t;
    return nullptr;
}
}  // namespace

void Design::touchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.empty()) return;
    // A sticker held by one finger stays with it: another finger coming down neither
    // takes another sticker nor paints; it can only join a pinch.
    if (selected_sticker != 0 && sticker_finger >= 0 && !fingerIn(touches, sticker_finger)) return;
    // touch_point stays in window points, which the page lines are compared with; the layer's own
    // point is needed for the bounding boxes of its children.
    touch_point = touches.first()->location();
    const tw::Point at = local(touch_point);

    // A press on the bar does not use up the touch: the sticker search and the painting below
    // still run.
    if (top_bar_hidden == 0) press_top_bar(at);

    // The newest sticker under the finger wins.
    for (int n = 0; n < sticker_count; ++n) {
        // The loop runs upwards and a later hit overwrites an earlier one: with stickers 2 and 7
        // under the finger, 7 is kept. Slots of stickers put away are null and are skipped.
        tw::Node* s = sticker(kFirstStickerTag + n);
        if (s && s->boundingBox().containsPoint(at)) selected_sticker = kFirstStickerTag + n;
    }

    // Two fingers landing in one set leave no dab, and mode 2 keeps sticker_gestures from
    // dragging. If they land one after the other, they come as separate sets, and sticker_gestures
    // sets mode 2 itself once the pinch begins.
    if (touches.size() == 2) {
        touch_mode = 2;
    } else if (selected_sticker == 0 && touch_point.y > page::y(kTouchPaintLine)) {
        draw_dab(touch_point);
    }
    sticker_finger = selected_sticker != 0 ? touches.first()->id() : -1;
}

// The first button hit wins. The settings button is tested first because the closed menu keeps the
// menu and sound buttons in the very same place.
void Design::press_top_bar(tw::Point at) {
    auto hit = [&](ZorImage* button) { return button && button->boundingBox().containsPoint(at); };
    auto squash = [](ZorImage* button) {
        button->stopAllActions();
        ZorSound::playEffect(kTopBarClick);
        ZorActionEffects::ZorEntryAction(button, 0.2f, ActionEffectSquash);
        button->applyScale(0.1f);
    };

    if (hit(settings_button)) {
        // Taps are ignored while the menu is opening (2) or closing (-2) and once the scene is
        // leaving (50).
        if (menu_state != 0 && menu_state != 1) return;
        settings_button->stopAllActions();
        const bool opening = menu_state == 0;
        // The sign records the direction, and set_menu reads it when the movement is over.
        menu_state = opening ? 2 : -2;
        if (opening)
            set_in();
        else
            set_out();
        // The 0.6 seconds outlast the longest action in set_in (0.4) and in set_out (0.5), so the
        // state settles only after the buttons have come to rest.
        ZorTimer::ZorScheduleOnce(this, &Design::set_menu, 0.6f);
        ZorActionEffects::ZorEntryAction(settings_button, 0.2f, 0.1f, ActionEffectPulse);
        ZorSound::playEffect(kTopBarClick);
    } else if (hit(menu_button)) {
        if (menu_state != 1) return;
        // From here until the timer fires, 50 makes the tests in the other branches turn their
        // taps away.
        menu_state = 50;
        menu_button->stopAllActions();
        // This has to come before squash, which plays the tap sound; the other way round the tap
        // would silence itself.
        ZorSound::stopAllEffects();
        squash(menu_button);
        ZorTimer::ZorScheduleOnce(this, &Design::level_call, 0.4f);
    } else if (hit(sound_button)) {
        if (menu_state != 1) return;
        squash(sound_button);
        // Switching writes only 0 or 1, so a 3 counts as on here but does not come back after the
        // sound has been off and on again.
        if (all_sound == 1 || all_sound == 3) {
            sound_button->imageChange("sound-off.png");
            ZorSound::applyEffectsVolume(0);
            ZorSound::applyMusicVolume(0);
            all_sound = 0;
        } else {
            sound_button->imageChange("sound-on.png");
            ZorSound::applyEffectsVolume(1.0f);
            ZorSound::applyMusicVolume(0.5f);
            all_sound = 1;
        }
    } else if (hit(previous_button)) {
        // Once the scene is on its way out, a second tap would leave twice.
        if (menu_state == 50) return;
        // This button is on view with the menu closed too, so unlike the menu and sound buttons it
        // does not ask for state 1.
        menu_state = 50;
        ZorSound::stopAllEffects();
        squash(previous_button);
        ZorTimer::ZorScheduleOnce(this, &Design::pre_view, 0.4f);
    }
}

void Design::touchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.empty()) return;
    tw::Touch* finger = touches.first();
    tw::TouchSet heard = touches;
    if (selected_sticker != 0 && sticker_finger >= 0) {
        // Only the finger that took the sticker moves it, alone or pinching with one other.
        tw::Touch* holder = fingerIn(touches, sticker_finger);
        if (!holder) return;
        finger = holder;
        // With two fingers the holder is put first, since sticker_gestures takes the first touch
        // as the one that leads. With three or more, the set shrinks to the holder alone.
        if (touches.size() == 2)
            heard = tw::TouchSet({holder, touches.at(0) == holder ? touches.at(1) : touches.at(0)});
        else
            heard = tw::TouchSet({holder});
    }
    touch_point = finger->location();
    // The first move hides the whole bar until end_touch. While the flag is set, touchesBegan does
    // not test the buttons, so a second finger cannot press one that is out of sight.
    top_bar_hidden = 1;
    for (ZorImage* b :
         {settings_button, menu_button, sound_button, share_button, next_button, previous_button})
        b->applyHidden(true);

    if (selected_sticker != 0) {
        sticker_gestures(heard);
        return;
    }
    // This asks where the finger is now, not where it came down. If several fingers move in one
    // set, only the first of them paints.
    if (!(touch_point.y > page::y(kMovePaintLine))) return;
    draw_stroke(finger->location(), finger->previousLocation());
}

void Design::touchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    // Another finger lifting leaves the held sticker with its finger.
    if (selected_sticker != 0 && sticker_finger >= 0 && !fingerIn(touches, sticker_finger)) {
        // The pinch is over and the holder goes back to dragging. Left at 2, the mode would make
        // sticker_gestures ignore that finger until it lifted.
        touch_mode = 1;
        return;
    }
    // An empty set leaves touch_point at the last point reported.
    if (!touches.empty()) touch_point = touches.first()->location();
    end_touch();
    tw::logInfo("X==%f ,%f", touch_point.x, touch_point.y);
}

void Design::touchesCancelled(const tw::TouchSet& touches, tw::TouchEvent*) {
    // The same rule as for a lifted finger: losing the second finger ends the pinch but not the
    // hold.
    if (selected_sticker != 0 && sticker_finger >= 0 && !fingerIn(touches, sticker_finger)) {
        touch_mode = 1;
        return;
    }
    if (!touches.empty()) touch_point = touches.first()->location();
    end_touch();
}

// With no sticker held, any finger that lifts ends up here, even while another is still painting.
// The bar then comes back until the next move hides it again.
void Design::end_touch() {
    if (top_bar_hidden == 1) {
        top_bar_hidden = 0;
        for (ZorImage* b :
             {settings_button, menu_button, sound_button, share_button, next_button, previous_button})
            b->applyHidden(false);
    }
    selected_sticker = 0;
    sticker_finger = -1;
    touch_mode = 1;
}

void Design::keyBackClicked() {
    tw::Director::instance().replaceScene(SelectionView::scene());
    tw::logInfo("Tested OK");
}

// ------------------------------------------------------------------------ painting

void Design::draw_dab(tw::Point at) {
    canvas->begin();
    // The brush is a child of this layer, so the window point is converted before it becomes a
    // position.
    brush->setPosition(local(at));
    // The canvas holds this layer's points where they are (margins too).
    canvas->visitNode(brush, this);
    canvas->end();
}

void Design::draw_stroke(tw::Point current, tw::Point previous) {
    const StrokePath path(local(current), local(previous));
    // A path with no dabs leaves before the canvas is opened.
    if (path.count() == 0) return;
    canvas->begin();
    // All dabs of the move share one begin and end, so the canvas is bound once per move and not
    // once per dab.
    for (int k = 0; k < path.count(); ++k) {
        brush->setPosition(path.dab(k));
        canvas->visitNode(brush, this);
        // Stepping after the dab means three dabs use the colour already on the brush and the next
        // two; the third step leaves the brush ready for the following move, so the rainbow runs
        // on without a jump.
        if (rainbow_on == 1) rainbow_step();
    }
    canvas->end();
}

// Changes rainbow_colour in place and leaves paint_colour alone, so the pencil's own colour is
// still there when the rainbow ends.
void Design::rainbow_step() {
    PaintColours::rainbow_step(rainbow_colour, rainbow_phase);
    apply_colour(rainbow_colour);
}

void Design::apply_colour(const int colour[3]) { brush->applyColor(colour[0], colour[1], colour[2]); }

// put_away only sets a slot to null, so the size of stickers_ holds still during the loop.
// sticker_count is not reset either: after five stickers and a clear, the next one is number 5,
// counted from 0.
void Design::clear_picture() {
    canvas->clear(0, 0, 0, 0);
    for (size_t n = 0; n < stickers_.size(); ++n)
        if (stickers_[n]) put_away(static_cast<int>(n));
}

// --------------------------------------------------------------- drop-down menu

void Design::set_in() {
    const float mean = page::meanScale();
    auto move = [](float seconds, float y) {
        return ZorEaseBackOut::applyAction(ZorMoveTo::applyMove(seconds, page::x(kTopBarX), page::y(y)));
    };
    menu_button->applyAction(move(0.1f, 800));
    menu_button->applyAction(ZorScaleTo::applyScale(0.1f, mean));
    menu_button->applyAction(ZorRotateTo::applyRotate(0.2f, -360));
    sound_button->applyAction(move(0.2f, 680));
    sound_button->applyAction(ZorScaleTo::applyScale(0.2f, mean));
    sound_button->applyAction(ZorRotateTo::applyRotate(0.3f, -360));
    // The previous button moves down from 800 to 560, which frees 800 for the menu button and 680
    // for the sound button. It is already at full size, so it gets no scaling.
    previous_button->applyAction(move(0.3f, 560));
    previous_button->applyAction(ZorRotateTo::applyRotate(0.4f, -360));
}

void Design::set_out() {
    auto move = [](float seconds, float y) {
        return ZorEaseBackIn::applyAction(ZorMoveTo::applyMove(seconds, page::x(kTopBarX), page::y(y)));
    };
    menu_button->applyAction(move(0.1f, 920));
    menu_button->applyAction(ZorScaleTo::applyScale(0.1f, 0));
    menu_button->applyAction(ZorRotateTo::applyRotate(0.2f, 360));
    sound_button->applyAction(move(0.2f, 920));
    sound_button->applyAction(ZorScaleTo::applyScale(0.2f, 0));
    sound_button->applyAction(ZorRotateTo::applyRotate(0.3f, 360));
    previous_button->applyAction(move(0.4f, 800));
    previous_button->applyAction(ZorRotateTo::applyRotate(0.5f, 360));
}

// Settles the movement that press_top_bar began: 2 becomes 1 (open) and -2 becomes 0 (closed).
void Design::set_menu(float) { menu_state = menu_state > 0 ? 1 : 0; }

// Called 0.4 seconds after the tap, which gives the 0.2 second squash time to finish before the
// scene changes.
void Design::level_call(float) {
    menu_state = 1;
    ZorSound::stopAllEffects();
    ZorNavigation::presentView(SelectionView::scene());
}

void Design::pre_view(float) {
    menu_state = 1;
    ZorSound::stopAllEffects();
    ZorNavigation::presentView(Phase_Select::scene());
}

// ------------------------------------------------------------------------- panels

void Design::Hide_All_Panel() {
    for (ZorScroll* panel : {Brush_Button_Panel_Menu, Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu,
                             Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu}) {
        if (!panel) continue;
        panel->applyHidden(true);
        // All five strips share one origin, so the hidden ones also stop taking touches and leave
        // the taps to the strip on show.
        panel->touchOff(true);
        panel->resetPosition();
    }
}

void Design::show_panel(ZorScroll* panel, float fromX) {
    if (!panel) return;
    // A slide still running from an earlier tap would pull against the new one, so it is dropped
    // before the strip goes back to its start. Only x changes; y stays as it was.
    panel->stopAllActions();
    panel->setPosition(page::x(fromX), panel->position().y);
    panel->runAction(ZorMoveTo::applyMove(kStripSlide, 0, panel->position().y));
    panel->applyHidden(false);
    panel->touchOff(false);
}

void Design::Scrolling_Menu_Touch(tw::Node* item) {
    ZorSound::playEffect(kClick);
    const int k = item->tag() - 100;
    // The checked number is used as an array index below, so a tag outside 101 to 105 must stop
    // here.
    if (k < 1 || k > 5) return;
    ZorActionEffects::ZorEntryAction(panel_menu_buttons[k - 1], 0.2f, 0.0f, ActionEffectPulse);
    // Clear returns before Hide_All_Panel, so the strip that was open stays open.
    if (k == 5) {
        clear_picture();
        return;
    }
    // Closing all the strips first means the switch only has to open the chosen one, and it opens
    // scrolled back to its start.
    Hide_All_Panel();
    switch (k) {
        case 1:
            show_panel(Paint1_Button_Panel_Menu, kColourStripFrom);
            show_panel(Paint2_Button_Panel_Menu, kColourStripFrom);
            break;
        case 2:
            show_panel(Brush_Button_Panel_Menu, kOtherStripFrom);
            break;
        case 3:
            show_panel(Buttons_Button_Panel_Menu, kOtherStripFrom);
            break;
        case 4:
            show_panel(Stickers_Button_Panel_Menu, kOtherStripFrom);
            break;
    }
}

void Design::Paint1_Menu_Touch(tw::Node* item) {
    ZorSound::playEffect(kClick);
    if (oneIn(5)) ZorSound::playEffect("fantastic colours.mp3");
    const int i = item->tag() - 2000;
    if (i < 1 || i > 24) return;

    // A little hop that lands where it took off.
    for (ZorButtonImage* pencil : {swatch_items[i - 1], swatch_overlay_items[i - 1]})
        pencil->applyAction(
            ZorSequence::applySequence(ZorJumpBy::applyJump(0.15f, 0, page::y(25), page::y(15), 1),
                                       ZorJumpBy::applyJump(0, 0, -page::y(25), 0, 1)));

    // When the pencil has no colour of its own, paint_colour keeps the one chosen before.
    if (const int* colour = PaintColours::pencil(i)) {
        paint_colour[0] = colour[0], paint_colour[1] = colour[1], paint_colour[2] = colour[2];
    }
    // Any pencil but the second switches the rainbow off. With the second, the first dab still has
    // paint_colour, since draw_stroke steps the rainbow only after a dab; the walk then goes on
    // from where rainbow_colour last stood.
    rainbow_on = i == 2 ? 1 : 0;
    apply_colour(paint_colour);
    // The erase blend multiplies the brush's colour by zero, so the colour applied just above does
    // not matter to the eraser, only the alpha of the brush picture does. Any other pencil brings
    // painting back.
    brush->setBlendFunc(i == 1 ? kEraseBlend : kPaintBlend);
}

void Design::Brush_Menu_Touch(tw::Node* item) {
    ZorSound::playEffect(kClick);
    if (lrand48() % 2 == 1) ZorSound::playEffect("aha its awesome.mp3");
    const int i = item->tag() - 1000;
    if (i < 1 || i > 12) return;
    ZorActionEffects::ZorEntryAction(brush_items[i - 1], 0.2f, 0.0f, ActionEffectPulse);

    // The whole of the new picture (brushes differ in size), through the texture cache.
    const std::string file = numbered("Main_Brush_%d.png", i);
    tw::Sprite* picture = tw::Sprite::create(file);
    // Relies on the cache giving the same texture for the same file.
    if (picture->texture() == brush->texture()) return;  // the same brush: eraser stays
    brush->setTexture(picture->texture());
    // The rectangle has to change with the texture; the former brush's one would cut off or
    // overrun a picture of another size.
    brush->setTextureRect(picture->textureRect());
    brush->setPictureName(file);
    // A different brush ends erasing, but the colour and rainbow_on stay as they were.
    brush->setBlendFunc(kPaintBlend);
}

void Design::Buttons_Menu_Touch(tw::Node* item) {
    ZorSound::playEffect(kClick);
    const int i = item->tag() - 3000;
    if (i < 1 || i > 10) return;
    add_sticker(numbered("Category1_Clip_Art_%d.png", i));
}

void Design::Stickers_Menu_Touch(tw::Node* item) {
    // Silences earlier sounds before the click is played, so the click itself is heard.
    ZorSound::stopAllEffects();
    ZorSound::playEffect(kClick);
    if (oneIn(5)) ZorSound::playEffect("great.mp3");
    const int i = item->tag() - 4000;
    if (i < 1 || i > 10) return;
    add_sticker(numbered("Category2_Clip_Art_%d.png", i));
}

void Design::Share_Menu_Touch(tw::Node*) {}

// ------------------------------------------------------------------------ stickers

void Design::add_sticker(const std::string& file) {
    // Checked before adding: at 200, the bottom sticker goes, which leaves 199, and the new one
    // makes 200 again.
    if (stickers_on_picture_ >= kMostStickersOnPicture) {
        if (!told_sticker_limit_) {
            tw::logInfo("Design: %d stickers on the picture, the most it holds; each new one now takes "
                        "the place of the one at the bottom",
                        kMostStickersOnPicture);
            told_sticker_limit_ = true;
        }
        put_away(bottom_sticker());
    }
    // From the button that was tapped to the middle of the picture.
    ZorImage* s = ZorImage::imageAdd(file);
    s->setPosition(local({getposX, getposY}));
    page::applyDesignScale(s);
    // sticker_count always equals the size of stickers_ here, as both grow only in this method and
    // neither shrinks. The tag therefore matches the slot filled below: the first sticker gets
    // 999999 in slot 0, the second 1000000 in slot 1. At z 100 stickers lie above the panels.
    addChild(s, 100, kFirstStickerTag + sticker_count);
    s->applyAction(
        ZorMoveTo::applyMove(kStickerFlight, page::x(kStickerLanding.x), page::y(kStickerLanding.y)));
    newest_sticker = s;
    stickers_.push_back(s);
    ++stickers_on_picture_;
    ++sticker_count;
}

void Design::put_away(int n) {
    // Turns away the -1 that bottom_sticker gives for none, and a sticker already put away, which
    // would otherwise be counted off twice.
    if (n < 0 || n >= static_cast<int>(stickers_.size()) || !stickers_[static_cast<size_t>(n)]) return;
    tw::Node* s = stickers_[static_cast<size_t>(n)];
    // A sticker still flying in would land back on the picture.
    s->stopAllActions();
    s->setPosition(kParkedX, kParkedY);
    s->setPutAway(true);
    // Nulled and not erased, because erasing would shift the later stickers to indices that no
    // longer fit their tags.
    stickers_[static_cast<size_t>(n)] = nullptr;
    --stickers_on_picture_;
    put_away_.push_back(s);
    // Tested after the push, so the 1001st sticker put away drives out the one that has waited
    // longest.
    if (put_away_.size() > kPutAwayStickersKept) {
        tw::Node* gone = put_away_.front();
        put_away_.pop_front();
        // Cleared before the child is removed, as the pointer must not outlast the node.
        if (gone == newest_sticker) newest_sticker = nullptr;
        removeChild(gone);
    }
}

int Design::bottom_sticker() const {
    // Children are in drawing order, so the first sticker met is the one under the rest.
    for (tw::Node* c : children()) {
        const int tag = c->tag();
        // A sticker put away keeps its tag, but its slot is null, so the comparison passes over
        // it. What is returned is the index that put_away takes, not the tag.
        if (tag >= kFirstStickerTag && sticker(tag) == c) return tag - kFirstStickerTag;
    }
    return -1;
}

void Design::sticker_gestures(const tw::TouchSet& touches) {
    tw::Node* s = sticker(selected_sticker);
    // The held sticker may have been put away during the touch, by Clear or by the limit in
    // add_sticker.
    if (!s) return;
    const tw::Point at = local(touch_point);

    if (touches.size() == 2) {
        // Only the leading finger's height counts; the second may be below the line.
        if (touch_point.y < page::y(kStickerLine)) return;
        if (s->boundingBox().containsPoint(at)) {
            touch_mode = 2;
            const tw::Touch* a = touches.at(0);
            const tw::Touch* b = touches.at(1);
            const float mean = page::meanScale();
            // The points of both fingers are converted so that they share the layer's coordinates
            // with s->position().
            const StickerPinch::Result r = StickerPinch::follow(
                local(a->location()), local(a->previousLocation()), local(b->location()),
                local(b->previousLocation()), s->scaleX(), s->position(), mean, 2 * mean);
            s->setScale(r.scale);
            s->setPosition(r.position);
        }
    }

    // A pinch sets mode 2 just above, so the same move does not also drag. Without this test the
    // sticker would jump to the holder's finger right after being pinched.
    if (touch_mode == 1 && touch_point.y >= page::y(kStickerLine)) {
        const tw::Touch* finger = touches.first();
        s->setPosition(at);
        // The z does not change, but reordering puts the sticker last among those at 100. It is
        // drawn on top, and bottom_sticker comes to it last.
        reorderChild(s, 100);
        if (auto* picture = dynamic_cast<tw::Sprite*>(s))
            picture->setFlipX(finger->location().x > finger->previousLocation().x);
    }
}

// ----------------------------------------------------------------------- the shell

void Design::ScaleMyView_Init() { screenFitInit(this); }
// Runs from the timer set in init. The fit may scale this layer, which is why touch points go
// through local() before they are used as positions.
void Design::ScaleMyView(float) { screenFitUpdate(this); }

void Design::ChangeLabelSelector(tw::Node*, void*) {}
