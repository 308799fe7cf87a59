#pragma once
// A scene that shows the change from the running scene to a new one over a duration.
// While it runs both scenes are on stage and touches are held back: the incoming one's
// actions and schedules run from the start, and it hears the keys; the outgoing one is
// frozen as it stood (engine/scene/FrozenScenes.h), so nothing it had set going asks for
// another scene. When it ends it hands the stage to the incoming scene and the outgoing
// one is released. Kinds derive from it and draw.
#include <algorithm>

#include "engine/scene/Scene.h"

namespace tw {

class TransitionScene : public Scene {
public:
    // Autoreleased. The outgoing scene is the one running now.
    static TransitionScene* create(float duration, Scene* incoming);
    ~TransitionScene() override;
    const char* typeName() const override { return "transition"; }

    Scene* inScene() const { return in_; }
    Scene* outScene() const { return out_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    float progress() const { return duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f; }
    // A number the caller gives the kind (for dumps); -1 when unset.
    int kind() const { return kind_; }
    void setKind(int k) { kind_ = k; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& r, const AffineTransform& parentToWorld) override;

    // Called by the director when another scene replaces this transition before it has
    // finished: the incoming scene leaves the stage too.
    void abandon();

protected:
    TransitionScene() = default;
    bool init(float duration, Scene* incoming);
    // Hands the stage to the incoming scene (at the end of the duration).
    void finish();
    // Draws both scenes at progress t in 0..1; the plain base shows the outgoing scene
    // until the end, then the incoming one.
    virtual void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t);
    // Whether the incoming scene is drawn on top (kinds may change it).
    bool inSceneOnTop_ = true;

    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float elapsed_ = 0;
    int kind_ = -1;
    bool finished_ = false;
    bool abandoned_ = false;
};

}  // namespace tw
