#include "treatment/Phase4_View.h"

#include <cstdlib>

#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseElasticIn.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorSequence.h"
#include "kit/effects/ZorActionEffects.h"
#include "shell/DesignSpace.h"
#include "engine/base/StateRegistry.h"
#include "engine/scene/ParticleSystem.h"

namespace {

// No tools, tasks or celebration here: the panel, reward and pad numbers are never read.
const TreatmentView::Traits kTraits{
    .class_name = "Phase4_View",
    .screen_name = "Phase4View",
    .flags = nullptr,
    .tool_count = 0,
    .blink_seconds = 5.0f,
    .blink_waits_for_idle = false,
    .face_reactions = false,
    .dimmed_arrow_opacity = 0,
    .return_state = 0,
    .start_sound = nullptr,
    .completion_stops_loop = false,
    .top_bar_sound = "other button.mp3",
    .done_voices = {nullptr, nullptr},
    .golden_done_state = -1,
    .done_state = -1,
    .goggles_before_done = false,
    .pad_in_delay = 0,
    .pad_stay = 0,
    .set_move_delay = 0,
};

// The toys stand together on one spot beside the bed and hop now and then.
constexpr tw::Point kToySpot{550, 500};
constexpr float kToyHopEvery = 1.2f;
// The box rises from below the screen to the bed, then waits to one side once a toy is out.
constexpr tw::Point kBoxStart{400, -535};
constexpr tw::Point kBoxHome{400, 135};
constexpr tw::Point kBoxAside{150, 135};
constexpr float kBoxHopEvery = 2.2f;
constexpr float kHopSeconds = 1.0f;
constexpr float kHopHeight = 10;
constexpr float kFlight = 1.0f;
constexpr float kElasticPeriod = 1.0f;
constexpr float kPressSeconds = 0.1f;
constexpr int kBurstZ = 20;
constexpr tw::Point kBurstAt{384, 512};

// The cards come out of the box onto a three-by-three grid, top row first. They fly
// back into the box where it first stood, wherever it waits now.
constexpr tw::Point kThumbCells[Phase4_View::kToyCount] = {
    {150, 800}, {400, 800}, {650, 800}, {150, 590}, {400, 590}, {650, 590}, {150, 380}, {400, 380}, {650, 380},
};
constexpr tw::Point kThumbHome = kBoxHome;

constexpr const char* kToySounds[4] = {"toy0.mp3", "toy1.mp3", "toy2.mp3", "toy3.mp3"};
constexpr const char* kChosenVoices[4] = {"duck toy.mp3", "fox toy.mp3", "star toy.mp3", "teddy toy.mp3"};

// One of four, drawn from the game's random sequence.
const char* pickOne(const char* const (&choices)[4]) { return choices[lrand48() % 4]; }

// A hop in place, after a wait, again and again.
tw::Action* hopEvery(float wait) {
    return ZorRepeatForever::applyRepeatForever(ZorSequence::applySequence(
        ZorDelayTime::applyDelayTime(wait),
        ZorEaseBackInOut::applyAction(ZorJumpBy::applyJump(kHopSeconds, 0, 0, page::y(kHopHeight), 1))));
}

}  // namespace

Phase4_View::Phase4_View() : TreatmentView(kTraits) {}

bool Phase4_View::init() {
    if (!begin_treatment()) return false;
    gift_state = 0;
    chosen_toy = 0;
    load_patient_frames({"blk", "lka"});

    build_road();
    build_background();
    bad_picture = page::picture(this, "general_bad.png", 384, 475);
    patient_layer = ZorLayer::layerAdd(this);
    build_patient(patient_layer);
    build_toys();
    build_gift_box();
    build_look_regions();
    // Added after the look regions, at z 0: the shade darkens the patient and the road
    // but not the box (z 4) or the top bar (z 5).
    build_chooser();

    schedule_blinking();
    // The bar is there from the start: no opening sequence comes first.
    build_top_bar();

    register_bridge();
    apply_screen_fit();
    call_advertisement();
    register_state();
    return true;
}

void Phase4_View::build_toys() {
    for (int i = 0; i < kToyCount; ++i) {
        toys[i] = page::picture(patient_layer, ZorString::stringWithFormat("phase4_toy_or_%d.png", i + 1)->str(),
                                kToySpot.x, kToySpot.y, 4);
        toys[i]->applyHidden(true);
        toys[i]->applyAction(hopEvery(kToyHopEvery));
    }
}

void Phase4_View::build_gift_box() {
    gift_box = page::picture(this, "phase4_toy_gift-box.png", kBoxStart.x, kBoxStart.y, 4);
    gift_box->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(kFlight, page::x(kBoxHome.x), page::y(kBoxHome.y)), kElasticPeriod));
    gift_box->applyAction(hopEvery(kBoxHopEvery));
}

void Phase4_View::build_chooser() {
    chooser_layer = ZorLayer::layerAdd(this);
    chooser_shade = page::picture(chooser_layer, "general_Black-Part-40-Opacity.png", 384, 512);
    chooser_shade->setExtendsToMargins(true);
    chooser_shade->applyHidden(true);
    for (int i = 0; i < kToyCount; ++i) {
        toy_thumbs[i] = page::picture(chooser_layer, ZorString::stringWithFormat("phase4_toy_thumb_%d.png", i + 1)->str(),
                                      kThumbHome.x, kThumbHome.y);
        toy_thumbs[i]->applyHidden(true);
    }
}

void Phase4_View::call_advertisement() {}

void Phase4_View::register_phase_state() {
    auto& r = tw::StateRegistry::instance();
    r.watchNode(this, "patient_layer", &patient_layer);
    r.watchNodeArray(this, "toys", toys, kToyCount);
    r.watchNode(this, "gift_box", &gift_box);
    r.watchNode(this, "chooser_layer", &chooser_layer);
    r.watchNode(this, "chooser_shade", &chooser_shade);
    r.watchNodeArray(this, "toy_thumbs", toy_thumbs, kToyCount);
    r.watchInt(this, "gift_state", &gift_state);
    r.watchInt(this, "chosen_toy", &chosen_toy);
}

// ---------------------------------------------------------------------------------------
// The chooser

void Phase4_View::gift_open() {
    chooser_shade->applyHidden(false);
    for (int i = 0; i < kToyCount; ++i) {
        toy_thumbs[i]->applyHidden(false);
        toy_thumbs[i]->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
            ZorMoveTo::applyMove(kFlight, page::x(kThumbCells[i].x), page::y(kThumbCells[i].y)), kElasticPeriod));
    }
}

void Phase4_View::gift_close() {
    for (ZorImage* thumb : toy_thumbs)
        thumb->applyAction(ZorEaseElasticIn::applyEaseElasticIn(
            ZorMoveTo::applyMove(kFlight, page::x(kThumbHome.x), page::y(kThumbHome.y)), kElasticPeriod));
    ZorTimer::ZorScheduleOnce(this, &Phase4_View::gift_closed, kFlight);
}

void Phase4_View::gift_closed(float) {
    ZorSound::playEffect("Goggles Change.m4a");
    for (ZorImage* thumb : toy_thumbs) thumb->applyHidden(true);
    chooser_shade->applyHidden(true);
    toys[chosen_toy]->applyHidden(false);
    gift_state = 0;
    gift_box->applyAction(ZorEaseElasticIn::applyEaseElasticIn(
        ZorMoveTo::applyMove(kFlight, page::x(kBoxAside.x), page::y(kBoxAside.y)), kElasticPeriod));

    tw::ParticleSystem* burst = tw::ParticleSystem::create("phase_don.plist");
    burst->setPosition(page::point(kBurstAt.x, kBurstAt.y));
    burst->setScaleX(page::scaleX());
    burst->setScaleY(page::scaleY());
    // A toy can be swapped again and again; a spent burst leaves rather than piling up.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, kBurstZ);
    ZorSound::playEffect("thank you so much.mp3");
}

// ---------------------------------------------------------------------------------------
// Touches

void Phase4_View::touch_toy_spot() {
    // The toys share one spot, so the spot squeaks once per toy whose box holds the
    // finger, shown or not.
    for (ZorImage* toy : toys) {
        if (!toy->boundingBox().containsPoint(touch_point)) continue;
        ZorSound::stopAllEffects();
        ZorSound::playEffect(pickOne(kToySounds));
    }
}

bool Phase4_View::touch_gift_box() {
    if (gift_state != 0 || !gift_box->boundingBox().containsPoint(touch_point)) return false;
    ZorSound::playEffect("fish toy.mp3");
    ZorSound::playEffect("i loved it.mp3");
    gift_state = 1;
    gift_open();
    // The box pops back from nothing to one uniform scale.
    ZorActionEffects::ZorEntryAction(gift_box, kPressSeconds, ActionEffectSquash);
    gift_box->applyScale(0);
    return true;
}

void Phase4_View::touch_thumbs() {
    // Right after the box opens the cards still overlap on their way out: the last card
    // under the finger decides, and the choice is made (and spoken) once.
    int picked = -1;
    for (int i = 0; i < kToyCount; ++i)
        if (toy_thumbs[i]->boundingBox().containsPoint(touch_point)) picked = i;
    if (picked < 0) return;
    ZorSound::playEffect(pickOne(kChosenVoices));
    ZorSound::playEffect("such a lovely gift.mp3");
    gift_state = 2;
    ZorActionEffects::ZorEntryAction(toy_thumbs[picked], kPressSeconds, ActionEffectSquash);
    toy_thumbs[picked]->applyScale(0);
    toys[chosen_toy]->applyHidden(true);
    chosen_toy = picked;
    gift_close();
}

void Phase4_View::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    touch_top_bar();
    touch_toy_spot();
    if (!touch_gift_box() && gift_state == 1) touch_thumbs();
    // The bar hides while the chooser is open and comes back once a toy is picked.
    if (gift_state == 1)
        hide_top_bar();
    else if (gift_state == 2)
        show_top_bar();
    logTouchPoint(touch_point);
}

void Phase4_View::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    look_at_finger();
    logTouchPoint(touch_point);
}

void Phase4_View::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    face_back_on_release();
    logTouchPoint(touch_point);
}
