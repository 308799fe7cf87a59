#pragma once
// Every asset the running game asks for by name, as it asks: pictures, sheet frames and
// frame lists, particle descriptions, sounds. Nothing is recorded unless an observer is
// set (the asset-list test watches a whole playthrough through it).
#include <functional>
#include <string>

namespace tw {

enum class AssetRequestKind { Picture, FrameList, Frame, Particle, Sound };

using AssetRequestObserver = std::function<void(AssetRequestKind, const std::string& name)>;

// Replaces the observer; an empty function stops observing.
void setAssetRequestObserver(AssetRequestObserver observer);
void noteAssetRequest(AssetRequestKind kind, const std::string& name);

}  // namespace tw
