#pragma once
// Runs the game: the window of design-resolution points fitted over the frame, the
// running scene and its replacement, and the fixed order of every frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/ViewFit.h"
#include "engine/render/FramePlan.h"

namespace tw {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class Renderer;
class FramePlanner;

// The whole window on the frame at the largest uniform scale, centred; margins beside it.
enum class ResolutionPolicy { ShowAll };

class Director {
public:
    static Director& instance();
    static bool exists();
    // Ends the running scene, drops every schedule, action and touch receiver, and
    // forgets the renderer (the stage goes with it): a fresh director for the next test.
    static void reset();

    // --- the view -------------------------------------------------------------
    void setFrameSize(Size pixels);
    Size frameSize() const { return fit_.frame; }
    bool hasView() const { return hasView_; }
    void setDesignResolution(Size points, ResolutionPolicy policy);
    // The window in points (the design resolution).
    Size winSize() const { return fit_.window; }
    // Frame pixels per window point, and where the window's origin sits in the frame
    // (positive on the axis where margins show).
    float contentScale() const { return fit_.scale; }
    Vec2 viewOffset() const { return fit_.offset; }
    const ViewFit& viewFit() const { return fit_; }
    // The window points the frame shows (the window and its margins).
    Rect visibleRect() const { return fit_.visible(); }
    // A point in the view (pixels, origin top-left, y down) to window points (y up).
    Vec2 convertToGL(Vec2 viewPixels) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    void setProjection2D() { projection2D_ = true; }
    // The design space pictures are drawn for. Textures store their pixels at
    // contentScale * winSize / this size per picture pixel, so that a picture drawn at
    // winSize / this scale is copied 1:1.
    void setTextureDesignSize(Size s);
    Size textureDesignSize() const { return textureDesign_; }

    // --- the loop -------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One frame: main-thread tasks, actions and scheduler, the scene change asked for,
    // drawing, then the autorelease pool is drained.
    void mainLoop(double dt);
    unsigned frameCount() const { return frames_; }
    double totalTime() const { return totalTime_; }

    // --- scenes ---------------------------------------------------------------
    // The first scene: entered at once.
    void runWithScene(Scene* scene);
    // Takes effect during the next frame, before drawing; the old scene is cleaned up
    // and released. A second call before then wins. From the call on, every scene on
    // stage but `scene` is frozen (engine/scene/FrozenScenes.h): none of its schedules,
    // actions, keys or touches runs again, so nothing the old scene set going can ask for
    // a scene after this one was asked for. A transition's outgoing scene stays frozen
    // until the transition ends.
    void replaceScene(Scene* scene);
    Scene* runningScene() const { return running_; }
    Scene* nextScene() const { return next_; }

    // --- services (the stage's, see engine/scene/Stage.h) ---------------------
    Scheduler& scheduler();
    ActionManager& actionManager();
    TouchDispatcher& touchDispatcher();
    KeypadDispatcher& keypadDispatcher();
    // Never null: until a host installs one, the null backend, and nothing is drawn
    // (scene tests that look at no pixels).
    Renderer* renderer() const;
    // The renderer is told the view at once and whenever it changes. Null puts the null
    // backend back.
    void setRenderer(std::unique_ptr<Renderer> r);
    // Draws the running scene now (also used for screenshots between frames).
    void drawScene();
    // Whether each frame ends with a drawing of the scene. A host nobody watches (the
    // headless driver) turns it off and draws only when a picture is wanted; what the
    // game draws into its own render textures is drawn either way.
    void setDrawsEveryFrame(bool draws) { drawsEveryFrame_ = draws; }
    bool drawsEveryFrame() const { return drawsEveryFrame_; }
    // A drawing that asks for exactly what the last one did (same pictures, places,
    // tints and blends, nothing drawn into a render texture meanwhile) is skipped: the
    // frame already shows it. Off by default; the desktop window turns it on.
    void setSkipsUnchangedFrames(bool skips);
    // How many times drawScene() has composited a frame: a host presents only when
    // this moved.
    uint64_t compositedFrames() const { return composited_; }
    // A frame is composited only inside the rectangles where it differs from the last
    // one composited (a blinking face, a tile scrolling by), and lastDamage() says which
    // those were, for the host to show only them. Off by default (every frame whole);
    // only a backend that can clip the frame does it. The first frame, one after the
    // frame's size or the renderer changed, and one after invalidateFrame() are whole.
    void setDamageOnly(bool on);
    bool damageOnly() const { return damageOnly_; }
    // The frame pixels the last composited frame drew: all of the frame when whole.
    const std::vector<PixelBox>& lastDamage() const { return damage_; }
    bool lastFrameWhole() const { return lastWhole_; }
    // The next frame is composited whole (the host lost what it showed: a window laid
    // bare again, a new surface).
    void invalidateFrame() { haveShown_ = false; }
    // Pictures wholly under a later opaque one on the frame are not composited (the
    // pixels are the same). On by default, where the backend can tell what is opaque.
    void setCullsCovered(bool on) { cullsCovered_ = on; }
    // How many draws the last composited frame left out as covered, and how many it drew
    // only in the pieces that show.
    size_t culledDraws() const { return culled_; }
    size_t cutDraws() const { return cut_; }

    ~Director();

private:
    Director();
    void setNextScene();
    // Once a scene has left the stage for good: the pictures and sprite frames that only
    // it used are let go (read again when wanted), and their memory goes back.
    void releaseUnusedPictures();
    // Tells the stage which scenes are frozen: with a replacement pending, every scene on
    // stage but the replacement; otherwise the outgoing side of a running transition.
    void freezeLeavingScenes();
    // Fits the window over the frame again and hands the result to everyone who maps
    // points to pixels: the stage, the touch dispatcher, the renderer, the texture cache.
    void updateFit();
    void handOverFit();
    // Walks the running scene as one frame through `r`.
    void walkFrame(Renderer& r);

    ViewFit fit_;
    bool hasView_ = false;
    bool projection2D_ = false;
    Size textureDesign_{768, 1024};
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    bool drawsEveryFrame_ = true;
    bool skipsUnchanged_ = false;
    bool damageOnly_ = false;
    bool cullsCovered_ = true;
    uint64_t composited_ = 0;
    // The draws of the frame on show, of the frame to come, and as the last walk drew them.
    bool haveShown_ = false;
    std::vector<PlannedDraw> shown_, planned_, drawn_;
    frameplan::Visibility visible_;
    std::vector<PixelBox> damage_;
    bool lastWhole_ = true;
    size_t culled_ = 0, cut_ = 0;
    frameplan::Scratch scratch_;
    std::unique_ptr<FramePlanner> planner_;
    unsigned frames_ = 0;
    double totalTime_ = 0;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    // A scene left the stage this frame: what it alone used goes once the frame's
    // autoreleased objects have gone too.
    bool sceneLeft_ = false;
};

}  // namespace tw
