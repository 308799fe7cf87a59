#pragma once
// Particle systems from the designers' description files.
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

class ZorParticle {
public:
    // The system `file` describes, at (x, y) in `parent` (plain add-child). Autoreleased; the
    // parent keeps it. A missing or broken file gives a system that emits nothing (logged).
    static tw::ParticleSystem* particleAdd(tw::Node* parent, const std::string& file, float x, float y);
    // Not supported: reports a kit assertion and changes nothing.
    static void particleChange(const std::string& file);
};
