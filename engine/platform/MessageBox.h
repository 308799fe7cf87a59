#pragma once
// The platform message box. It never blocks the frame loop: the box is recorded as a
// "message_box" event and logged, and handed to the presenter the host installed (the
// desktop window's in-window notice); headless, nothing more happens.
#include <functional>
#include <string>

namespace tw {

class MessageBox {
public:
    using Presenter = std::function<void(const std::string& text, const std::string& title)>;

    static void show(const std::string& text, const std::string& title);
    // Null removes the presenter. Main thread.
    static void setPresenter(Presenter presenter);
};

}  // namespace tw
