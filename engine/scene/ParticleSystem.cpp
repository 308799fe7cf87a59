/*
 * Runs a particle system frame by frame: update() emits what has come due, then ages and moves the
 * particles and packs the survivors together, and draw() turns them into one batch of quads. Both
 * factories go through init(), which clamps the description, fixes the rate, reserves room and
 * loads the texture. Each particle gets its randomness and rates of change once, at emission, so
 * changed start values affect only new ones, while gravity is read every update. Origins are
 * stored in a space chosen by the position type, and draw() brings them back to local points.
 */
#include "engine/scene/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/base/AssetRequests.h"
#include "engine/base/FloatClip.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace tw {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Inflates a gzip or zlib stream (the header tells which); false when it is neither or
// is cut short.
bool inflateAny(const std::string& in, std::string& out) {
    z_stream z{};
    // 15 allows the largest window, and adding 32 turns on zlib's detection of the gzip or zlib
    // header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char buf[16384];
    int rc = Z_OK;
    // Each pass yields at most one buffer of output. A stream that is cut short leaves the loop
    // with a code other than Z_STREAM_END, so the result is false and `out` may hold part of the
    // data.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        // A picture has no business being this large: a corrupt length, not a texture.
        if (out.size() > (64u << 20)) rc = Z_DATA_ERROR;
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    noteAssetRequest(AssetRequestKind::Particle, plistFile);
    auto* p = new ParticleSystem();
    p->file_ = plistFile;
    std::optional<PlistValue> root = plist::readFile(plistFile);
    if (root) {
        p->init(readParticleDescription(*root, plistFile), plistFile);
    } else {
        // Already logged by the reader: a system that shows nothing keeps the game going.
        ParticleDescription none;
        // A count of zero keeps init() from loading a texture, and the zero duration makes the
        // first update stop the system, so one set to remove itself on finishing still goes away.
        none.maxParticles = 0;
        none.duration = 0;
        p->init(none, plistFile);
    }
    p->autorelease();
    return p;
}

ParticleSystem* ParticleSystem::createWithDescription(const ParticleDescription& d, const std::string& source) {
    auto* p = new ParticleSystem();
    p->file_ = source;
    p->init(d, source);
    p->autorelease();
    return p;
}

void ParticleSystem::init(const ParticleDescription& d, const std::string& source) {
    d_ = d;
    // Clamped here too because a description can arrive without passing through the reader. It
    // must come before the rate: a count of 5000 with a life of 1 then derives 2000 per second,
    // not 5000.
    d_.maxParticles = std::clamp(d_.maxParticles, 0, kParticleLimit);
    // Worked out once. Changing the life or the particle count later does not touch it;
    // setEmissionRate does, and there a negative rate emits nothing instead of selecting the
    // derived one.
    rate_ = d_.effectiveEmissionRate();
    random_.reseed(engineRandom().next());
    // Room for the whole system at once (the limit keeps it small): a burst never
    // allocates in the middle of a frame.
    particles_.reserve(static_cast<size_t>(d_.maxParticles));
    batch_.reserve(particles_.capacity());
    setPosition(d_.sourcePosition);
    if (d_.maxParticles > 0) loadTexture(source);
    scheduleUpdate();
}

// Tries the cache under the file name first, then the embedded data, then the named file, and last
// the placeholder. Looking in the cache first spares decoding the same embedded picture again for
// each system that uses it.
void ParticleSystem::loadTexture(const std::string& source) {
    TextureCache& cache = TextureCache::instance();
    if (!d_.textureFile.empty()) {
        if (Texture* cached = cache.textureForKey(d_.textureFile)) {
            texture_ = RefPtr<Texture>::retain(cached);
            return;
        }
    }
    if (!d_.textureData.empty()) {
        std::string reason;
        std::optional<std::string> packed = plist::decodeBase64(d_.textureData);
        std::string png;
        DecodedImage image;
        // Each step runs only if the one before it succeeded, and every failing branch leaves a
        // reason, which sends control on to the file name or the placeholder.
        if (!packed) {
            reason = "not base64";
        } else if (!inflateAny(*packed, png)) {
            reason = "not a gzip or zlib stream";
        } else if (!decodePng(png, image, reason)) {
            reason = "not a picture (" + reason + ")";
        }
        if (reason.empty()) {
            Texture* t = Texture::createFromImage(image);
            // Filed under its name so that the next system naming the same file finds it in the
            // cache. Data without a name is decoded for each system separately.
            if (!d_.textureFile.empty()) {
                t->setName(d_.textureFile);
                cache.addTexture(t, d_.textureFile);
            }
            texture_ = RefPtr<Texture>::retain(t);
            return;
        }
        logError("%s: embedded texture data is %s; using %s", source.c_str(), reason.c_str(),
                 d_.textureFile.empty() ? "the placeholder" : d_.textureFile.c_str());
    }
    // The named picture, or the magenta placeholder when it cannot be loaded (logged).
    texture_ = RefPtr<Texture>::retain(d_.textureFile.empty() ? Texture::createPlaceholder()
                                                              : cache.addImage(d_.textureFile));
}

void ParticleSystem::setTexture(Texture* texture) { texture_ = RefPtr<Texture>::retain(texture); }

// Particles are kept in the order they were emitted, so lowering the count below the number alive
// drops the newest. A system that began with a count of zero has no texture yet and loads it on
// the first raise.
void ParticleSystem::setTotalParticles(int n) {
    d_.maxParticles = std::clamp(n, 0, kParticleLimit);
    if (static_cast<int>(particles_.size()) > d_.maxParticles) particles_.resize(static_cast<size_t>(d_.maxParticles));
    if (d_.maxParticles > 0 && !texture_) loadTexture(file_);
}

// The fraction of a particle still owed is dropped along with the emitting state.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

// Values changed through the setters stay in force, and the random source is not reseeded, so a
// second run continues its sequence instead of repeating the first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    emitted_ = 0;
    particles_.clear();
}

// Gives window coordinates for Free, the parent's space for Relative and the node's own for
// Grouped: a node at position (100, 50) records (100, 50) as Relative but (0, 0) as Grouped.
// Stored origins are never converted, so changing the type while particles live makes draw() read
// them in another space.
Vec2 ParticleSystem::emissionOrigin() const {
    switch (d_.positionType) {
        case ParticlePositionType::Free: return nodeToWorldTransform().apply({0, 0});
        case ParticlePositionType::Relative: return position_;
        case ParticlePositionType::Grouped: return {0, 0};
    }
    return {};
}

// The order of the random draws is part of the result: a given seed repeats the same effect only
// while they stay in this sequence. Adding or moving one changes every value drawn after it.
void ParticleSystem::emit() {
    RandomSource& r = random_;
    Particle p;
    // A life of 2 with a variance of 0.5 and a draw of 0.5 gives 2.25 seconds.
    p.timeToLive = d_.life + d_.lifeVariance * r.symmetric();
    // A life of nothing (the game's −1 among them) shows nothing: no particle at all.
    if (!(p.timeToLive > 0)) return;
    p.pos = {d_.positionVariance.x * r.symmetric(), d_.positionVariance.y * r.symmetric()};
    p.origin = emissionOrigin();

    auto colorOf = [&](const ColorRange& c) {
        // Braces evaluate their items from left to right, which fixes the order in which the
        // channels draw.
        return Color4F{clamp01(c.value.r + c.variance.r * r.symmetric()), clamp01(c.value.g + c.variance.g * r.symmetric()),
                       clamp01(c.value.b + c.variance.b * r.symmetric()), clamp01(c.value.a + c.variance.a * r.symmetric())};
    };
    const Color4F start = colorOf(d_.startColor), end = colorOf(d_.endColor);
    // Known to be above zero by now, so the divisions below are sound. Each delta is the whole
    // change spread evenly over the life: alpha going from 1 to 0 in 2 seconds changes by -0.5 per
    // second.
    const float ttl = p.timeToLive;
    p.color = start;
    p.colorDelta = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};

    p.size = std::max(0.0f, d_.startSize + d_.startSizeVariance * r.symmetric());
    // Exactly -1 copies the start size with its variance already applied, so the delta is zero;
    // any other negative result is raised to zero.
    const float endSize = d_.endSize == -1 ? p.size : std::max(0.0f, d_.endSize + d_.endSizeVariance * r.symmetric());
    p.sizeDelta = (endSize - p.size) / ttl;
    p.spin = d_.startSpin + d_.startSpinVariance * r.symmetric();
    const float endSpin = d_.endSpin + d_.endSpinVariance * r.symmetric();
    p.spinDelta = (endSpin - p.spin) / ttl;

    const float angle = (d_.angle + d_.angleVariance * r.symmetric()) * kDegrees;
    if (d_.mode == EmitterMode::Gravity) {
        const float speed = d_.speed + d_.speedVariance * r.symmetric();
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = d_.radialAcceleration + d_.radialAccelerationVariance * r.symmetric();
        p.tangentialAccel = d_.tangentialAcceleration + d_.tangentialAccelerationVariance * r.symmetric();
    } else {
        p.radius = d_.startRadius + d_.startRadiusVariance * r.symmetric();
        const float endRadius = d_.endRadius == -1 ? p.radius : d_.endRadius + d_.endRadiusVariance * r.symmetric();
        p.radiusDelta = (endRadius - p.radius) / ttl;
        p.angle = angle;
        // Holds radians per second despite its name, to match p.angle, to which update() adds it.
        p.degreesPerSecond = (d_.rotatePerSecond + d_.rotatePerSecondVariance * r.symmetric()) * kDegrees;
        // Replaces the position drawn above, so the position variance has no effect in radial
        // mode.
        p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
    }
    particles_.push_back(p);
    ++emitted_;
}

// Emission comes first, so new particles are aged and moved by this same step, and one whose life
// is no longer than dt is never drawn. The duration is checked after emission, so the final update
// still emits.
void ParticleSystem::update(float dt) {
    if (active_ && rate_ > 0) {
        // Counted in double: a rate of 60 a second must give exactly 30 in 30 frames.
        emitCounter_ += static_cast<double>(rate_) * dt;
        // Those due beyond the room left are dropped uncounted: one update never emits
        // more than the system can hold, however high the rate (1e30 minus 1 is 1e30).
        const double due = std::floor(emitCounter_ + 1e-6);
        // The small tolerance in `due` makes a sum such as 2.9999999 count as 3 instead of putting
        // a particle off to the next frame.
        if (due >= 1) {
            const double room = std::max(0.0, static_cast<double>(d_.maxParticles) - static_cast<double>(particles_.size()));
            const int n = clipInt(std::min(due, room));
            for (int i = 0; i < n; ++i) emit();
            // The whole amount due is taken off even when room allowed fewer. At 50 per second and
            // a dt of 0.05 the counter reaches 2.5, two are emitted and 0.5 carries over. Huge
            // counts are zeroed instead, since infinity minus itself would be NaN and nothing
            // would come due again.
            emitCounter_ = due < 1e15 ? emitCounter_ - due : 0;
        }
    }
    elapsed_ += dt;
    // A negative duration never ends. The tolerance keeps rounding in the summed frame times from
    // adding one more frame.
    if (active_ && d_.duration >= 0 && elapsed_ + 1e-6f >= d_.duration) stopSystem();

    // Survivors are moved down in place, in order and without allocating: if the second of three
    // has died, the third moves to slot 1 and the list shrinks to two.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (!(p.timeToLive > 0)) continue;
        if (d_.mode == EmitterMode::Gravity) {
            // Stays zero at the emission point itself, where no direction exists, so neither the
            // radial nor the tangential acceleration acts there and nothing is divided by zero.
            Vec2 radial;
            const float len = p.pos.length();
            if (len > 1e-6f) radial = p.pos / len;
            const Vec2 tangential{-radial.y, radial.x};
            const Vec2 accel = d_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes before position, so the new speed already counts in this step: from
            // rest, a gravity of -100 and a dt of 0.1 give a speed of -10 and a move of -1.
            p.velocity += accel * dt;
            p.pos += p.velocity * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.radiusDelta * dt;
            p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
        }
        // Channels may drift slightly outside 0..1 on the last step; draw() clamps them.
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.spin += p.spinDelta * dt;
        if (keep != i) particles_[keep] = p;
        ++keep;
    }
    particles_.resize(keep);

    // Tested after the dead are dropped, so the update in which the last particle dies also
    // removes the system.
    if (!active_ && particles_.empty() && autoRemove_ && parent_) {
        unscheduleUpdate();
        // Kept alive to the end of the frame: this is still our own update call.
        retain();
        autorelease();
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (particles_.empty() || !texture_) return;
    // Where each kind of emission point is now, in local points.
    AffineTransform toLocal = AffineTransform::identity();
    // Undoes the choice made in emissionOrigin(). Grouped origins are local already and keep the
    // identity.
    if (d_.positionType == ParticlePositionType::Free)
        toLocal = nodeToWorld.inverted();
    else if (d_.positionType == ParticlePositionType::Relative)
        toLocal = parentToNodeTransform();

    // One quad is reused for the whole loop: texture, source and blend are shared, and the rest is
    // overwritten for each particle.
    Quad q;
    q.texture = texture_.get();
    q.source = {0, 0, texture_->contentSize().width, texture_->contentSize().height};
    // Our textures are premultiplied: a source factor of SRC_ALPHA would apply alpha twice.
    q.blend = d_.blend;
    // Changed on the quad alone, so blendFunc() still returns what was set.
    if (q.blend.src == gl::SRC_ALPHA) q.blend.src = gl::ONE;
    batch_.clear();
    for (const Particle& p : particles_) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        const Vec2 at = toLocal.apply(p.origin) + p.pos;
        // The translation puts the quad's middle (h, h), once turned, at the particle: with size
        // 10, no spin and a position of (50, 50), the corner goes to (45, 45).
        const float rad = p.spin * kDegrees, c = std::cos(rad), s = std::sin(rad), h = p.size / 2;
        // Centred on the particle and turned clockwise by its spin.
        const AffineTransform local{c, -s, s, c, at.x - (c * h + s * h), at.y - (-s * h + c * h)};
        // Square whatever the picture's proportions, so an oblong picture is stretched to fit.
        q.size = {p.size, p.size};
        q.transform = nodeToWorld.after(local);
        q.color = {static_cast<uint8_t>(std::lround(clamp01(p.color.r) * 255)),
                   static_cast<uint8_t>(std::lround(clamp01(p.color.g) * 255)),
                   static_cast<uint8_t>(std::lround(clamp01(p.color.b) * 255))};
        q.opacity = static_cast<uint8_t>(std::lround(clamp01(p.color.a) * 255));
        // An alpha above zero can still round to nothing: 0.001 * 255 is about 0.26, which becomes
        // 0.
        if (q.opacity == 0) continue;
        batch_.push_back(q);
    }
    r.drawQuads(batch_.data(), batch_.size());
}

}  // namespace tw
