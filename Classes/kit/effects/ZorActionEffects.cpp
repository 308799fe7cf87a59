/*
 * Turns an effect number into a chain of engine actions and starts it on the node. The full
 * ZorEntryAction does the work and the shorter overloads fill in zero times. Distances and scales
 * come from the window size at the call, measured against a 768 x 1024 layout. Slides and shakes
 * are worked out from the node's position at the call, so a call made while the node is still
 * moving takes that passing position as its base.
 */
#include "kit/effects/ZorActionEffects.h"

#include <vector>

#include "engine/actions/ActionComposite.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/app/Director.h"

namespace {

// The 0.8 and 0.9 factors are taken in double and rounded once, so the end scales match
// the values the layouts were tuned with to the last bit.
float times(double factor, float value) { return static_cast<float>(factor * static_cast<double>(value)); }

// The shake's steps, in design units from the node's position at the call.
struct ShakeStep {
    // Each step is an offset from the starting position, not from the step before.
    float dx, dy;
};
// The last entry is {0, 0}, which puts the node back exactly where it started; keep it last.
constexpr ShakeStep kShake[16] = {
    {3, 3}, {0, -4}, {-5, 0}, {3, 1}, {3, 3}, {0, -5}, {-5, 0}, {3, 3},
    {0, -4}, {-5, 0}, {3, 3}, {3, 3}, {0, -4}, {-5, 0}, {3, 3}, {0, 0},
};
// Sixteen steps of 0.03 make a shake of 0.48 seconds, whatever duration the caller passes.
constexpr float kShakeStepSeconds = 0.03f;

}  // namespace

void ZorActionEffects::ZorEntryAction(tw::Node* node, float duration, float delay, int effect) {
    // ActionEffectSquash is the upper bound, so an effect added after it must also raise this
    // check or it is ignored.
    if (!node || effect < 0 || effect > ActionEffectSquash) return;
    const tw::Size win = tw::Director::instance().winSize();
    const float W = win.width, H = win.height;
    const float w = W / 768, h = H / 1024;
    // One scale for both axes, the mean of the two ratios: a 1536 x 1024 window gives (2 + 1) / 2
    // = 1.5.
    const float S = (W / 768 + H / 1024) / 2;
    const tw::Vec2 p = node->position();

    // Each call to these helpers builds a new action that shares the caller's duration or delay.
    auto moveBackOut = [&](tw::Vec2 to) { return tw::EaseBackOut::create(tw::MoveTo::create(duration, to)); };
    auto moveBackIn = [&](tw::Vec2 to) { return tw::EaseBackIn::create(tw::MoveTo::create(duration, to)); };
    auto wait = [&] { return tw::DelayTime::create(delay); };

    tw::FiniteTimeAction* run = nullptr;
    switch (effect) {
        case ActionEffectEnterFromTop:
            // The node jumps a full window height away at once, before the delay, so it waits
            // there and then travels back to p. The other enter effects do the same along their
            // own axis.
            node->setPositionY(p.y + H);
            run = tw::Sequence::create({wait(), moveBackOut(p)});
            break;
        case ActionEffectEnterFromBottom:
            node->setPositionY(p.y - H);
            run = tw::Sequence::create({wait(), moveBackOut(p)});
            break;
        case ActionEffectEnterFromLeft:
            node->setPositionX(p.x - W);
            run = tw::Sequence::create({wait(), moveBackOut(p)});
            break;
        case ActionEffectEnterFromRight:
            node->setPositionX(p.x + W);
            // This entry lands with a bounce, while the other three use the back ease.
            run = tw::Sequence::create({wait(), tw::EaseBounceOut::create(tw::MoveTo::create(duration, p))});
            break;
        // Exits leave the node one window away from p; nothing here brings it back or removes it.
        case ActionEffectExitToTop: run = tw::Sequence::create({wait(), moveBackIn({p.x, p.y + H})}); break;
        case ActionEffectExitToBottom: run = tw::Sequence::create({wait(), moveBackIn({p.x, p.y - H})}); break;
        case ActionEffectExitToLeft: run = tw::Sequence::create({wait(), moveBackIn({p.x - W, p.y})}); break;
        case ActionEffectExitToRight: run = tw::Sequence::create({wait(), moveBackIn({p.x + W, p.y})}); break;
        case ActionEffectPulse:
            // Takes twice `duration` after the delay and ends at S, whatever scale the node had
            // before.
            run = tw::Sequence::create(
                {wait(), tw::ScaleTo::create(duration, times(0.8, S)), tw::ScaleTo::create(duration, S)});
            break;
        case ActionEffectShake: {
            std::vector<tw::FiniteTimeAction*> steps{wait()};
            // At 1536 x 2048 w and h are both 2, so the first step {3, 3} moves the node by 6, 6.
            for (const ShakeStep& s : kShake)
                steps.push_back(tw::MoveTo::create(kShakeStepSeconds, {p.x + s.dx * w, p.y + s.dy * h}));
            run = tw::Sequence::create(steps);
            break;
        }
        case ActionEffectSquash:
            // Press feedback starts at once: the delay argument is not part of it.
            run = tw::Sequence::create({tw::ScaleTo::create(duration, times(0.9, S), S),
                                        tw::ScaleTo::create(duration, S, times(0.9, S)),
                                        tw::ScaleTo::create(duration, S, S)});
            break;
    }
    if (run) node->runAction(run);
}

void ZorActionEffects::ZorEntryAction(tw::Node* node, float duration, int effect) {
    ZorEntryAction(node, duration, 0.0f, effect);
}

// With zero duration, slides and scales have no time to play, but a shake keeps its own step time.
void ZorActionEffects::ZorEntryAction(tw::Node* node, int effect) { ZorEntryAction(node, 0.0f, 0.0f, effect); }
