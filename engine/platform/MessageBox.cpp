#include "engine/platform/MessageBox.h"

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"

namespace tw {
namespace {

MessageBox::Presenter& presenter() {
    static MessageBox::Presenter p;
    return p;
}

}  // namespace

void MessageBox::show(const std::string& text, const std::string& title) {
    EventLog::instance().record("message_box", {{"text", text}, {"title", title}});
    logInfo("Message box \"%s\": %s", title.c_str(), text.c_str());
    // A copy: the presenter may replace itself while it runs.
    if (auto p = presenter()) p(text, title);
}

void MessageBox::setPresenter(Presenter p) { presenter() = std::move(p); }

}  // namespace tw
