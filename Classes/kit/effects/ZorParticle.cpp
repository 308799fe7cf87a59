#include "kit/effects/ZorParticle.h"

#include "engine/base/Log.h"

tw::ParticleSystem* ZorParticle::particleAdd(tw::Node* parent, const std::string& file, float x, float y) {
    tw::ParticleSystem* system = tw::ParticleSystem::create(file);
    system->setPosition(x, y);
    if (parent) parent->addChild(system);
    return system;
}

void ZorParticle::particleChange(const std::string&) {
    // Swapping a running system's description was never needed by a screen; say so loudly
    // rather than pretend it worked.
    tw::assertReport("ZorParticle: particle change not implemented.", "Classes/ZorParticle", __func__,
                     __LINE__);
}
