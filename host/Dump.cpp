/*
 * Builds the one-line JSON text of a dump with jansson. makeDump picks the scene and the layer
 * that stands for it, then fills one root object from small helpers, each returning a new JSON
 * value whose ownership passes to the container it is put in. The state comes from shared
 * singletons: the director, the state registry, the settings and the audio player. Node paths need
 * two walks over the scene, the first collecting member names and the second describing nodes with
 * them.
 */
#include "host/Dump.h"

#include <jansson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/app/TransitionScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace tw {
namespace {

// Dropping the root's one reference frees the whole dump, because the _new setters used throughout
// hand each child over to its parent.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};

// Floats are written as the shortest decimal that reads back as the same float, so a
// 0.1f shows as 0.1 and dumps stay readable and stable.
json_t* jfloat(float f) {
    // JSON has no NaN or infinity and json_real returns no value for them. A null keeps the key,
    // or the place in an array, where a failed insert would leave it out and shift later elements.
    if (!std::isfinite(f)) return json_null();
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return json_real(f);
    double d = f;
    // The digits are read back as a double on purpose: 0.1f widened directly would be
    // 0.10000000149, while the text "0.1" read as a double prints as 0.1 again.
    std::from_chars(buf, end, d);
    return json_real(d);
}

json_t* jdouble(double d) { return std::isfinite(d) ? json_real(d) : json_null(); }

// Log lines may carry bytes that are not UTF-8 (a file name, say); JSON cannot, so
// they become U+FFFD rather than losing the whole line.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length: 0xC3 shifted right by 5 is 6, so two
        // bytes. A stray continuation byte such as 0x80 matches no pattern and gets 0, which marks
        // it bad.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the string fails here, before its missing bytes are
        // read. NUL is refused too, since the result is passed on as a C string and would end
        // there.
        bool ok = len > 0 && i + len <= s.size() && c != 0;
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 0x2;
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so good text after a bad lead byte survives: 0xE9 followed
            // by "a" becomes U+FFFD and then "a".
            ++i;
        }
    }
    return out;
}

// json_stringn refuses text that is not UTF-8 by returning null, so the repair runs only then and
// valid strings go in unchanged.
json_t* jstring(const std::string& s) {
    json_t* j = json_stringn(s.data(), s.size());
    return j ? j : json_string(validUtf8(s).c_str());
}

json_t* jvalue(const EventValue& v) {
    struct Visit {
        json_t* operator()(std::nullptr_t) const { return json_null(); }
        json_t* operator()(bool b) const { return json_boolean(b); }
        json_t* operator()(int64_t i) const { return json_integer(static_cast<json_int_t>(i)); }
        json_t* operator()(double d) const { return jdouble(d); }
        json_t* operator()(const std::string& s) const { return jstring(s); }
    };
    return std::visit(Visit{}, v);
}

// The order is x, y, width, height, unlike the "visible" entry of the view, which holds two
// corners.
json_t* jrect(const Rect& r) {
    json_t* a = json_array();
    json_array_append_new(a, jfloat(r.origin.x));
    json_array_append_new(a, jfloat(r.origin.y));
    json_array_append_new(a, jfloat(r.size.width));
    json_array_append_new(a, jfloat(r.size.height));
    return a;
}

json_t* jwatch(const StateRegistry::Watch& w) {
    using K = StateRegistry::Kind;
    switch (w.kind) {
        case K::Int:
            return json_integer(w.intAt(0));
        case K::Float:
            return jfloat(w.floatAt(0));
        case K::Bool:
            return json_boolean(w.boolValue());
        case K::IntArray: {
            json_t* a = json_array();
            for (size_t i = 0; i < w.count; ++i) json_array_append_new(a, json_integer(w.intAt(i)));
            return a;
        }
        case K::FloatArray: {
            json_t* a = json_array();
            for (size_t i = 0; i < w.count; ++i) json_array_append_new(a, jfloat(w.floatAt(i)));
            return a;
        }
        // Node pointers have no JSON form. describeState leaves such watches out beforehand, but
        // the globals loop does not, so a node watched there shows as null.
        case K::Node:
        case K::NodeArray:
            break;
    }
    return json_null();
}

using NameMap = std::unordered_map<const Node*, std::string>;

// Member names of every node that an owner inside the scene keeps. Owners are taken in
// tree order and the first name given to a node wins, so names do not depend on the
// registry's own order.
void collectMemberNames(const Node* node, NameMap& names) {
    // An owner's names are entered before its children are visited, and emplace keeps an existing
    // entry. A node held by both a layer and a child of that layer therefore carries the layer's
    // name for it. Null members are passed over; the third element of an array "items" is named
    // "items[2]".
    if (const auto* owner = StateRegistry::instance().owner(node)) {
        for (const auto& w : owner->watches) {
            if (w.kind == StateRegistry::Kind::Node) {
                if (Node* n = w.nodeAt(0)) names.emplace(n, w.name);
            } else if (w.kind == StateRegistry::Kind::NodeArray) {
                for (size_t i = 0; i < w.count; ++i)
                    if (Node* n = w.nodeAt(i)) names.emplace(n, w.name + "[" + std::to_string(i) + "]");
            }
        }
    }
    for (const Node* c : node->children()) collectMemberNames(c, names);
}

// Picks one path step, trying the registered class name, then the owner's member name, then the
// node's own name. Only the last resort carries the index, which is the position among the
// siblings, so such a step changes when children are added or reordered before it.
std::string segment(const Node* node, size_t index, const NameMap& names) {
    if (const std::string* cls = StateRegistry::instance().className(node)) return *cls;
    if (auto it = names.find(node); it != names.end()) return it->second;
    if (!node->name().empty()) return node->name();
    return std::string(node->typeName()) + "#" + std::to_string(index);
}

json_t* describeNode(const Node* n, const std::string& path) {
    json_t* o = json_object();
    json_object_set_new(o, "path", jstring(path));
    json_object_set_new(o, "type", json_string(n->typeName()));
    const auto* sprite = dynamic_cast<const Sprite*>(n);
    // Nodes that are not sprites still get every key: "picture" is null and both flips are false,
    // so each entry has the same shape.
    json_object_set_new(o, "picture", sprite ? jstring(sprite->pictureName()) : json_null());
    json_object_set_new(o, "x", jfloat(n->position().x));
    json_object_set_new(o, "y", jfloat(n->position().y));
    json_object_set_new(o, "z", json_integer(n->zOrder()));
    json_object_set_new(o, "tag", json_integer(n->tag()));
    json_object_set_new(o, "visible", json_boolean(n->isVisible()));
    json_object_set_new(o, "opacity", json_integer(n->opacity()));
    Color3B c = n->color();
    json_object_set_new(o, "color", json_pack("[iii]", int(c.r), int(c.g), int(c.b)));
    json_object_set_new(o, "scale_x", jfloat(n->scaleX()));
    json_object_set_new(o, "scale_y", jfloat(n->scaleY()));
    json_object_set_new(o, "rotation", jfloat(n->rotation()));
    json_t* anchor = json_array();
    json_array_append_new(anchor, jfloat(n->anchorPoint().x));
    json_array_append_new(anchor, jfloat(n->anchorPoint().y));
    json_object_set_new(o, "anchor", anchor);
    json_object_set_new(o, "flip_x", json_boolean(sprite && sprite->isFlipX()));
    json_object_set_new(o, "flip_y", json_boolean(sprite && sprite->isFlipY()));
    json_object_set_new(o, "actions", json_integer(n->numberOfRunningActions()));
    json_object_set_new(o, "box", jrect(n->boundingBox()));
    json_object_set_new(o, "world_box", jrect(n->worldBoundingBox()));
    return o;
}

// Writes a flat list, parent before children, in child order; the nesting shows only in the paths,
// as in "A/B#1" for the second child of A.
void describeTree(const Node* node, const std::string& path, const NameMap& names, json_t* out) {
    json_array_append_new(out, describeNode(node, path));
    const auto& children = node->children();
    for (size_t i = 0; i < children.size(); ++i)
        describeTree(children[i], path + "/" + segment(children[i], i, names), names, out);
}

// The scene node itself gets no entry, and paths start at its children. The names are gathered
// from the whole scene first, because an owner may name a node that sits anywhere in the tree. No
// scene gives an empty list.
json_t* describeScene(const Scene* scene) {
    json_t* nodes = json_array();
    if (!scene) return nodes;
    NameMap names;
    collectMemberNames(scene, names);
    const auto& children = scene->children();
    for (size_t i = 0; i < children.size(); ++i)
        describeTree(children[i], segment(children[i], i, names), names, nodes);
    return nodes;
}

json_t* describeState(const Node* layer) {
    json_t* state = json_object();
    // Only the watches of this one layer are read, not those of nodes below it. A missing layer,
    // or one without a registered owner, gives an empty object rather than null.
    const auto* owner = layer ? StateRegistry::instance().owner(layer) : nullptr;
    if (!owner) return state;
    for (const auto& w : owner->watches) {
        using K = StateRegistry::Kind;
        if (w.kind != K::Node && w.kind != K::NodeArray)
            json_object_set_new(state, w.name.c_str(), jwatch(w));
    }
    return state;
}

json_t* describeEvents(const std::vector<Event>& events) {
    json_t* list = json_array();
    for (const Event& e : events) {
        json_t* o = json_object();
        json_object_set_new(o, "t", jdouble(e.t));
        json_object_set_new(o, "kind", jstring(e.kind));
        for (const auto& [k, v] : e.fields) {
            // "t" and "kind" are the event's own; a field of that name cannot replace them.
            if (k == "t" || k == "kind") continue;
            // Keys must be UTF-8 as well, and a refused key would drop its field, so they go
            // through the same repair as values.
            json_object_set_new(o, validUtf8(k).c_str(), jvalue(v));
        }
        json_array_append_new(list, o);
    }
    return list;
}

// The frame in pixels and the window points it shows, as corners: with margins beside
// the window they reach past 0..320 x 0..480.
json_t* describeView() {
    if (!Director::exists()) return json_null();
    const ViewFit& fit = Director::instance().viewFit();
    const Rect shown = fit.visible();
    json_t* view = json_object();
    json_object_set_new(view, "frame",
                        json_pack("[II]", static_cast<json_int_t>(std::lround(fit.frame.width)),
                                  static_cast<json_int_t>(std::lround(fit.frame.height))));
    json_t* visible = json_array();
    json_array_append_new(visible, jfloat(shown.origin.x));
    json_array_append_new(visible, jfloat(shown.origin.y));
    // The far corner is origin plus size: an origin x of -40 with a width of 400 gives -40 and
    // 360.
    json_array_append_new(visible, jfloat(shown.origin.x + shown.size.width));
    json_array_append_new(visible, jfloat(shown.origin.y + shown.size.height));
    json_object_set_new(view, "visible", visible);
    return view;
}

}  // namespace

Scene* shownScene() {
    if (!Director::exists()) return nullptr;
    Scene* s = Director::instance().runningScene();
    // During a transition the running scene is the transition itself, so it is swapped for the
    // incoming scene. With nothing running the cast yields null and null is returned.
    if (auto* t = dynamic_cast<TransitionScene*>(s)) return t->inScene();
    return s;
}

Node* sceneLayer(Scene* scene) {
    if (!scene) return nullptr;
    auto& registry = StateRegistry::instance();
    if (registry.className(scene)) return scene;
    // Only direct children are searched. An unregistered background placed before a registered
    // layer does not win; it would be chosen only if no child had a class name.
    for (Node* c : scene->children())
        if (registry.className(c)) return c;
    return scene->children().empty() ? scene : scene->children().front();
}

std::string makeDump(double time, uint64_t frame, const std::vector<Event>& events) {
    std::unique_ptr<json_t, JsonFree> root(json_object());
    json_t* o = root.get();
    json_object_set_new(o, "time", jdouble(time));
    json_object_set_new(o, "frame", json_integer(static_cast<json_int_t>(frame)));

    // Both may be null, and the rest copes: "scene" becomes null, "state" an empty object and
    // "nodes" an empty list.
    Scene* scene = shownScene();
    Node* layer = sceneLayer(scene);
    if (layer) {
        const std::string* cls = StateRegistry::instance().className(layer);
        json_object_set_new(o, "scene", cls ? jstring(*cls) : json_string(layer->typeName()));
    } else {
        json_object_set_new(o, "scene", json_null());
    }

    // The director is asked again because shownScene has already looked past the transition.
    auto* transition =
        Director::exists() ? dynamic_cast<TransitionScene*>(Director::instance().runningScene()) : nullptr;
    if (transition) {
        json_t* t = json_object();
        json_object_set_new(t, "kind", json_integer(transition->kind()));
        json_object_set_new(t, "elapsed", jfloat(transition->elapsed()));
        json_object_set_new(t, "duration", jfloat(transition->duration()));
        json_object_set_new(o, "transition", t);
    } else {
        json_object_set_new(o, "transition", json_null());
    }
    json_object_set_new(o, "view", describeView());

    json_t* globals = json_object();
    for (const auto& w : StateRegistry::instance().globals())
        json_object_set_new(globals, w.name.c_str(), jwatch(w));
    json_object_set_new(o, "globals", globals);
    json_object_set_new(o, "state", describeState(layer));
    json_object_set_new(o, "nodes", describeScene(scene));
    json_object_set_new(o, "events", describeEvents(events));

    json_t* settings = json_object();
    for (const auto& [key, value] : Settings::instance().all())
        json_object_set_new(settings, validUtf8(key).c_str(), jvalue(toEventValue(value)));
    json_object_set_new(o, "settings", settings);

    AudioPlayer& audio = AudioPlayer::instance();
    json_t* volumes = json_object();
    json_object_set_new(volumes, "music", jfloat(audio.musicVolume()));
    json_object_set_new(volumes, "effects", jfloat(audio.effectsVolume()));
    json_object_set_new(o, "volumes", volumes);
    json_t* music = json_object();
    std::string file = audio.musicFile();
    json_object_set_new(music, "file", file.empty() ? json_null() : jstring(file));
    json_object_set_new(music, "loop", json_boolean(audio.musicLoops()));
    json_object_set_new(music, "playing", json_boolean(audio.isMusicPlaying()));
    json_object_set_new(o, "music", music);

    // Compact output holds no line breaks, which keeps the dump on one line. Twelve significant
    // digits leave floats intact, as their shortest form needs at most nine, but round doubles:
    // 1/60 prints as 0.0166666666667.
    char* text = json_dumps(o, JSON_COMPACT | JSON_REAL_PRECISION(12));
    std::string out = text ? text : "{}";
    // The text is a separate allocation that the root does not own, so it is freed here once
    // copied; a failed json_dumps gives null and the result is "{}".
    std::free(text);
    return out;
}

}  // namespace tw
