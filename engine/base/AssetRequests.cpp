/*
 * Passes each asset request on to one process-wide observer, or drops it when none is set.
 */
#include "engine/base/AssetRequests.h"

namespace tw {
namespace {
AssetRequestObserver& observer() {
    static AssetRequestObserver o;
    return o;
}
}  // namespace

void setAssetRequestObserver(AssetRequestObserver o) { observer() = std::move(o); }

void noteAssetRequest(AssetRequestKind kind, const std::string& name) {
    if (auto& o = observer()) o(kind, name);
}

}  // namespace tw
