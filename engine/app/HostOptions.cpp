#include "engine/app/HostOptions.h"

namespace tw {
namespace {
HostOptions& current() {
    static HostOptions options;
    return options;
}
}  // namespace

const HostOptions& hostOptions() { return current(); }
void setHostOptions(const HostOptions& options) { current() = options; }

}  // namespace tw
