#pragma once
// A node that emits and draws particles as a description says: how many, how often, for
// how long, and how each one moves, turns, grows and changes colour over its life.
// Particle offsets and sizes are in the node's local points, so scaling the node scales
// the whole effect.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleDescription.h"

namespace tw {

class Texture;

class ParticleSystem : public Node {
public:
    // Autoreleased, never null. A description file that is missing or not a list is
    // logged and gives a system that emits nothing; bad keys use defaults (logged).
    static ParticleSystem* create(const std::string& plistFile);
    // Autoreleased; from a description already read. Its texture comes from the
    // description's embedded data or file name, or is the visible placeholder.
    static ParticleSystem* createWithDescription(const ParticleDescription& d, const std::string& source = "particles");
    ~ParticleSystem() override;
    const char* typeName() const override { return "particle_system"; }

    const ParticleDescription& description() const { return d_; }
    const std::string& fileName() const { return file_; }

    // --- values the game changes while it runs ------------------------------------
    // Seconds each new particle lives (plus or minus the variance). Zero or less: new
    // particles are never shown, those alive live out their lives.
    void setLife(float seconds) { d_.life = seconds; }
    float life() const { return d_.life; }
    void setLifeVariance(float v) { d_.lifeVariance = v; }
    void setDuration(float seconds) { d_.duration = seconds; }
    float duration() const { return d_.duration; }
    void setEmissionRate(float perSecond) { rate_ = perSecond; }
    float emissionRate() const { return rate_; }
    void setTotalParticles(int n);
    int totalParticles() const { return d_.maxParticles; }
    void setPositionType(ParticlePositionType t) { d_.positionType = t; }
    ParticlePositionType positionType() const { return d_.positionType; }
    void setPositionVariance(Vec2 v) { d_.positionVariance = v; }
    void setGravity(Vec2 g) { d_.gravity = g; }
    void setSpeed(float s) { d_.speed = s; }
    void setAngle(float degrees) { d_.angle = degrees; }
    void setStartColor(Color4F c) { d_.startColor.value = c; }
    void setEndColor(Color4F c) { d_.endColor.value = c; }
    void setStartSize(float s) { d_.startSize = s; }
    void setEndSize(float s) { d_.endSize = s; }
    void setBlendFunc(BlendFunc b) { d_.blend = b; }
    BlendFunc blendFunc() const { return d_.blend; }
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }

    // --- running --------------------------------------------------------------------
    // Emitting (until the duration is over or stopSystem).
    bool isActive() const { return active_; }
    // Stops emitting; the living particles live out their lives.
    void stopSystem();
    // Starts over: no particles, emitting from the beginning of the duration.
    void resetSystem();
    // Whether the system takes itself off its parent once it has stopped emitting and
    // its last particle has died.
    void setAutoRemoveOnFinish(bool b) { autoRemove_ = b; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Living particles.
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Emitted since the last reset (tests).
    int emittedCount() const { return emitted_; }
    // Seconds since the last reset.
    float elapsed() const { return elapsed_; }
    // Random draws of this system start over from `seed` (tests; systems otherwise take a
    // seed from the engine's random source).
    void setRandomSeed(uint64_t seed) { random_.reseed(seed); }

    struct Particle {
        Vec2 pos;     // local points from the emission point
        Vec2 origin;  // the emission point, in the space the position type keeps it in
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, radiusDelta = 0;  // radial mode
        Color4F color, colorDelta;
        float size = 0, sizeDelta = 0;
        float spin = 0, spinDelta = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void update(float dt) override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    ParticleSystem();
    void init(const ParticleDescription& d, const std::string& source);
    void loadTexture(const std::string& source);
    void emit();
    Vec2 emissionOrigin() const;

    ParticleDescription d_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    // The quads of the last draw, kept so that drawing allocates nothing once warm.
    std::vector<Quad> batch_;
    RandomSource random_;
    float rate_ = 0;
    double emitCounter_ = 0;
    float elapsed_ = 0;
    int emitted_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

}  // namespace tw
