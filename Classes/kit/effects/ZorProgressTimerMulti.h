#pragma once
// A progress timer that shows a different picture for each band of percentages: a
// health bar that turns from green to orange to red, say. Each state is a picture with
// the band [minimum, maximum] it stands for; the picture changes only when the
// percentage leaves the current band.
#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

struct ProgressStates {
    tw::RefPtr<tw::Sprite> sprite;  // retained for as long as the state is stored
    float minimum = 0;
    float maximum = 0;
};

class ZorProgressTimerMulti : public tw::ProgressTimer {
public:
    // Autoreleased, with no state and no picture yet.
    static ZorProgressTimerMulti* create();
    // Owned by the caller (reference count one, not autoreleased): release it when done.
    static ZorProgressTimerMulti* createOwned();

    // Adds the picture `file` for percentages in [minimum, maximum], under the next key
    // (0, 1, 2, ... in the order of the calls). The first state added is shown at once.
    void addState(float minimum, float maximum, const std::string& file);
    void addState(float minimum, float maximum, const std::string& file, int opacity);

    // Leaving the current band picks the state that holds p (the last added wins when
    // bands overlap; none holding p keeps the picture); then shows p percent.
    void setPercentage(float p) override;

    const std::map<int, ProgressStates>& states() const { return states_; }
    // -1 before the first state.
    int currentState() const { return currentState_; }
    float currentMinimum() const { return currentMinimum_; }
    float currentMaximum() const { return currentMaximum_; }

protected:
    ZorProgressTimerMulti();

private:
    void makeCurrent(int key, const ProgressStates& state);

    std::map<int, ProgressStates> states_;
    int currentState_ = -1;
    float currentMinimum_ = -1;
    float currentMaximum_ = -1;
};
