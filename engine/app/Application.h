#pragma once
// The game's application object: the one place the host hands control to the game.
// The host creates exactly one, calls run() once its window (or the headless frame) and
// renderer are set up, and reports the app going to the background and coming back.
namespace tw {

class Application {
public:
    // Registers as the process's one application; a second one while the first lives is
    // reported and left unregistered.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or null before one is made.
    static Application* instance();

    // The game sets up the director and runs its first scene. False means it could not
    // start; the host then exits.
    virtual bool applicationDidFinishLaunching() = 0;
    // The defaults stop the animation loop and pause the music and all effects, and undo
    // exactly that on the way back.
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();

    // Calls the launch routine; returns what it returned.
    bool run();
};

}  // namespace tw
