#pragma once
// The headless driver's dump: the whole visible state of the game as one JSON object on
// one line — clock, running scene, transition, what the frame shows, globals, the scene's
// members, every node of the scene, the events since the previous dump, stored settings
// and audio.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EventLog.h"

namespace tw {

class Node;
class Scene;

// The scene a dump describes: the running one, or mid-transition the incoming one.
Scene* shownScene();
// The node that stands for the scene: the first with a class name among the scene and
// its children (the screen's layer), else the scene's first child, else the scene.
Node* sceneLayer(Scene* scene);

std::string makeDump(double time, uint64_t frame, const std::vector<Event>& events);

}  // namespace tw
