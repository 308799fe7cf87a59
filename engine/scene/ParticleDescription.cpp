/*
 * Turns a property-list dict into a ParticleDescription whose fields start at their struct
 * defaults and are overwritten only by usable values. One Reader wraps the dict for the whole
 * call, notes the keys it could not use, and joins them into a single log line at the end. The
 * emitter mode is read before the mode-specific keys because it decides which absent ones are
 * worth reporting. The effective rate is worked out separately, on demand, from a finished
 * description.
 */
#include "engine/scene/ParticleDescription.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/base/FloatClip.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace tw {

// Any negative rate, not just -1, selects the derived one: 100 particles with a life of 2 give 50
// per second. A rate of 0 is kept as given and emits nothing. When life is zero or less there is
// no division, and the count itself is the rate.
float ParticleDescription::effectiveEmissionRate() const {
    if (emissionRate >= 0) return emissionRate;
    return life > 0 ? static_cast<float>(maxParticles) / life : static_cast<float>(maxParticles);
}

namespace {

// Reads keys into fields, remembering which were absent (when the designers always
// write them) or of the wrong type.
class Reader {
public:
    Reader(const PlistValue& d) : dict_(d) {}

    // The number under `key`: nullopt when it is absent (`core` keys are reported then),
    // not a number, or not a finite number a float can hold (infinity and NaN would
    // poison every particle), each reported.
    std::optional<double> value(const char* key, bool core = true) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (core) missing_.push_back(key);
            return std::nullopt;
        }
        auto n = v->asNumber();
        if (!n) {
            wrongType_.push_back(key);
            return std::nullopt;
        }
        // Written as a negated comparison so that NaN, which fails every comparison, is rejected
        // as well. The bound lies below the largest float (about 3.4e38), so the later casts to
        // float stay in range.
        if (!(std::fabs(*n) <= 1e38)) {
            wrongValue(key, *n);
            return std::nullopt;
        }
        return n;
    }
    // Leaves the field alone when value() gives nothing, which is how the struct's defaults
    // survive a bad or absent key.
    void number(const char* key, float& field, bool core = true) {
        if (auto n = value(key, core)) field = static_cast<float>(*n);
    }
    void integer(const char* key, int& field, bool core = true) {
        // Goes through clipInt because value() lets through numbers up to 1e38, and casting one
        // beyond the int range directly is undefined.
        if (auto n = value(key, core)) field = clipInt(*n);
    }
    void wrongValue(const char* key, double n) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.15g", key, n);
        wrongValue_.push_back(buf);
    }
    void text(const char* key, std::string& field, bool core = true) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (core) missing_.push_back(key);
            return;
        }
        // Data entries count as text too, so a picture embedded as data is not reported as the
        // wrong type.
        if (v->type() != PlistValue::Type::String && v->type() != PlistValue::Type::Data) {
            wrongType_.push_back(key);
            return;
        }
        field = v->text();
    }
    // The prefix "startColor" reads "startColorRed" through "startColorAlpha". Each channel stands
    // alone: if only the alpha is missing, the other three are still taken.
    void color(const char* prefix, Color4F& c, bool core = true) {
        const std::string p = prefix;
        number((p + "Red").c_str(), c.r, core);
        number((p + "Green").c_str(), c.g, core);
        number((p + "Blue").c_str(), c.b, core);
        number((p + "Alpha").c_str(), c.a, core);
    }

    // Logs nothing when every list is empty. With two absent keys the line reads "x.plist:
    // particle description missing keys: angle, speed; defaults used".
    void report(const std::string& source) const {
        if (missing_.empty() && wrongType_.empty() && wrongValue_.empty()) return;
        std::string line = source + ": particle description";
        auto list = [&](const char* what, const std::vector<std::string>& keys) {
            if (keys.empty()) return;
            line += std::string(" ") + what + ":";
            for (size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : " ") + keys[i];
            line += ";";
        };
        list("missing keys", missing_);
        list("keys of the wrong type", wrongType_);
        list("wrong values", wrongValue_);
        line += " defaults used";
        logError("%s", line.c_str());
    }

private:
    // A reference, not a copy: the dict must outlive the reader.
    const PlistValue& dict_;
    std::vector<std::string> missing_, wrongType_, wrongValue_;
};

}  // namespace

ParticleDescription readParticleDescription(const PlistValue& dict, const std::string& source) {
    ParticleDescription d;
    if (!dict.isDict()) {
        logError("%s: a particle description must be a dict; defaults used", source.c_str());
        return d;
    }
    Reader r(dict);
    // Compared as a double before the cast, so the cast is always in range. A count of -3 is
    // listed as a wrong value and the default of 100 stays, 5000 is logged at once and becomes
    // 2000, and 12.7 becomes 12.
    if (auto n = r.value("maxParticles")) {
        if (*n < 0) {
            r.wrongValue("maxParticles", *n);
        } else if (*n > kParticleLimit) {
            logError("%s: maxParticles %.15g is past the limit of %d; %d used", source.c_str(), *n, kParticleLimit,
                     kParticleLimit);
            d.maxParticles = kParticleLimit;
        } else {
            d.maxParticles = static_cast<int>(*n);
        }
    }
    r.number("duration", d.duration);
    r.number("emissionRate", d.emissionRate, false);
    r.number("particleLifespan", d.life);
    r.number("particleLifespanVariance", d.lifeVariance);
    r.number("angle", d.angle);
    r.number("angleVariance", d.angleVariance);
    r.number("sourcePositionx", d.sourcePosition.x, false);
    r.number("sourcePositiony", d.sourcePosition.y, false);
    r.number("sourcePositionVariancex", d.positionVariance.x);
    r.number("sourcePositionVariancey", d.positionVariance.y);
    int mode = 0;
    r.integer("emitterType", mode);
    // Every value but 1 means gravity, including an absent or unusable key, since mode starts at
    // 0.
    d.mode = mode == 1 ? EmitterMode::Radial : EmitterMode::Gravity;
    int positionType = 0;
    r.integer("positionType", positionType, false);
    d.positionType = positionType == 1   ? ParticlePositionType::Relative
                     : positionType == 2 ? ParticlePositionType::Grouped
                                         : ParticlePositionType::Free;

    // Keys of both modes are read whichever is chosen; this flag only decides whether a missing
    // one is reported.
    const bool gravity = d.mode == EmitterMode::Gravity;
    r.number("gravityx", d.gravity.x, gravity);
    r.number("gravityy", d.gravity.y, gravity);
    r.number("speed", d.speed, gravity);
    r.number("speedVariance", d.speedVariance, gravity);
    r.number("radialAcceleration", d.radialAcceleration, false);
    r.number("radialAccelVariance", d.radialAccelerationVariance, false);
    r.number("tangentialAcceleration", d.tangentialAcceleration, false);
    r.number("tangentialAccelVariance", d.tangentialAccelerationVariance, false);

    r.number("maxRadius", d.startRadius, !gravity);
    r.number("maxRadiusVariance", d.startRadiusVariance, false);
    r.number("minRadius", d.endRadius, !gravity);
    r.number("minRadiusVariance", d.endRadiusVariance, false);
    r.number("rotatePerSecond", d.rotatePerSecond, !gravity);
    r.number("rotatePerSecondVariance", d.rotatePerSecondVariance, false);

    r.number("startParticleSize", d.startSize);
    r.number("startParticleSizeVariance", d.startSizeVariance);
    r.number("finishParticleSize", d.endSize);
    r.number("finishParticleSizeVariance", d.endSizeVariance, false);
    r.number("rotationStart", d.startSpin, false);
    r.number("rotationStartVariance", d.startSpinVariance, false);
    r.number("rotationEnd", d.endSpin, false);
    r.number("rotationEndVariance", d.endSpinVariance, false);
    r.color("startColor", d.startColor.value);
    r.color("startColorVariance", d.startColor.variance, false);
    r.color("finishColor", d.endColor.value);
    r.color("finishColorVariance", d.endColor.variance, false);

    // Seeded with the default factors so that an absent key keeps its half of the blend while the
    // other is replaced.
    int src = static_cast<int>(d.blend.src), dst = static_cast<int>(d.blend.dst);
    r.integer("blendFuncSource", src);
    r.integer("blendFuncDestination", dst);
    d.blend = {static_cast<uint32_t>(src), static_cast<uint32_t>(dst)};

    // Has to be read before the file name, whose absence is reported only when this text is empty.
    r.text("textureImageData", d.textureData, false);
    // A description with embedded data needs no file name of its own.
    r.text("textureFileName", d.textureFile, d.textureData.empty());
    r.report(source);
    return d;
}

}  // namespace tw
