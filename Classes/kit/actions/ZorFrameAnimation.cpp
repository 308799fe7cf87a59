/*
 * Turns a list of picture names into an animation and wraps it in an action that can run on a
 * node.
 */
#include "kit/actions/ZorFrameAnimation.h"

#include "engine/scene/Animation.h"

tw::Animate* ZorFrameAnimation::applyFrame(float delay, tw::Array* names) {
    tw::Animation* animation = tw::Animation::create();
    animation->setDelayPerUnit(delay);
    // Without this setting the node would not be left showing the last picture.
    animation->setRestoreOriginalFrame(false);
    // A null list gives an animation with no frames, which is still wrapped and returned.
    if (names)
        for (tw::Ref* r : names->data())
            if (auto* name = dynamic_cast<tw::String*>(r)) animation->addSpriteFrameWithFileName(name->str());
    return tw::Animate::create(animation);
}
