#pragma once
// What a particle system emits, as the property lists common particle designers write
// describe it, and the reader of those lists.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

namespace tw {

class PlistValue;

enum class EmitterMode { Gravity = 0, Radial = 1 };

// Where living particles are kept when the system moves: Free leaves them behind in the
// window (trails), Relative keeps them with the system's parent, Grouped moves them
// with the system itself.
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

struct ColorRange {
    Color4F value{1, 1, 1, 1};
    Color4F variance{0, 0, 0, 0};
};

// The most particles one system holds: a description asking for more is read with this
// many (and says so), so that neither memory nor a frame's work can run away. The game's
// fullest burst holds 200 at once; ten times that, as big stars, still updates and draws
// in about a third of a 60 Hz frame on one core of the software renderer (five times as
// many took two whole frames).
inline constexpr int kParticleLimit = 2000;

struct ParticleDescription {
    // --- emission -------------------------------------------------------------
    int maxParticles = 100;
    float duration = -1;      // seconds of emission; -1 emits until stopped
    float emissionRate = -1;  // per second; -1: maxParticles / life (the designers' rule)
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x
    Vec2 sourcePosition;                  // the system's position as designed
    Vec2 positionVariance;
    EmitterMode mode = EmitterMode::Gravity;
    ParticlePositionType positionType = ParticlePositionType::Free;

    // --- gravity mode -----------------------------------------------------------
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;

    // --- radial mode ------------------------------------------------------------
    float startRadius = 0, startRadiusVariance = 0;  // the designers' "maxRadius"
    float endRadius = 0, endRadiusVariance = 0;      // "minRadius"; -1: keeps the start radius
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    // --- looks ------------------------------------------------------------------
    float startSize = 10, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // -1: keeps the start size
    float startSpin = 0, startSpinVariance = 0;  // degrees, clockwise
    float endSpin = 0, endSpinVariance = 0;
    ColorRange startColor, endColor{{1, 1, 1, 0}, {0, 0, 0, 0}};
    BlendFunc blend{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    std::string textureFile;
    std::string textureData;  // base64 of a gzip or zlib stream of a PNG (may be empty)

    // The emission rate in force: the given one, or maxParticles / life.
    float effectiveEmissionRate() const;
};

// Reads a description from a designer's dict. Keys that are missing, hold the wrong type
// or a wrong value (not finite, or a negative maxParticles) keep their defaults and are
// named together in one log line of `source`; never fails.
ParticleDescription readParticleDescription(const PlistValue& dict, const std::string& source);

}  // namespace tw
