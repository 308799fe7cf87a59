#pragma once
// The kit's ready-made effects: slide a node in or out by one window, pulse it, shake it,
// or squash it as press feedback. Each call builds the actions and runs them on the node
// at once; actions already running on the node are left alone.
#include "engine/scene/Node.h"

enum ActionEffects : int {
    ActionEffectEnterFromTop = 0,
    ActionEffectEnterFromBottom = 1,
    ActionEffectEnterFromLeft = 2,
    ActionEffectEnterFromRight = 3,
    ActionEffectExitToTop = 4,
    ActionEffectExitToBottom = 5,
    ActionEffectExitToLeft = 6,
    ActionEffectExitToRight = 7,
    ActionEffectPulse = 8,
    ActionEffectShake = 9,
    ActionEffectSquash = 10,
};

class ZorActionEffects {
public:
    using enum ActionEffects;

    // `node` is a sprite, a menu item or a menu (any node). Values above 10 do nothing.
    static void ZorEntryAction(tw::Node* node, float duration, float delay, int effect);
    static void ZorEntryAction(tw::Node* node, float duration, int effect);
    static void ZorEntryAction(tw::Node* node, int effect);
};
