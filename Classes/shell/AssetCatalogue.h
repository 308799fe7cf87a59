#pragma once
// Every asset file the game loads, and every sprite frame it asks the frame cache for,
// named exactly as the game writes them. The asset generator draws the placeholder pack
// from this list, and the pack test proves a pack holds all of it; a real pack dropped in
// with --assets only has to provide the same names.
#include <string_view>
#include <vector>

namespace game {

enum class AssetKind {
    Picture,          // PNG loaded through the texture cache
    SpriteSheet,      // sprite-frame list (property list) loaded into the frame cache
    SheetPicture,     // the packed picture a sprite-frame list points at
    Particle,         // particle description (property list)
    ParticleTexture,  // picture a particle description names as its texture
    Voice,            // a spoken line; the words are the file name
    Effect,           // a sound effect
    Music,            // background music
};

struct AssetEntry {
    const char* name;  // file name in the asset folder
    AssetKind kind;
    const char* use;   // what the game shows or plays it for
};

struct FrameEntry {
    const char* name;   // frame name as the frame cache is asked for it
    const char* sheet;  // sprite-frame list that defines it
};

// All asset files, grouped by the screen that first needs them.
const std::vector<AssetEntry>& assetCatalogue();
// All sprite frames (they live inside sheet pictures, not in files of their own).
const std::vector<FrameEntry>& frameCatalogue();

bool isCatalogued(std::string_view fileName);
bool isCataloguedFrame(std::string_view frameName);
// The entry for a file name, or nullptr.
const AssetEntry* findAsset(std::string_view fileName);

const char* assetKindName(AssetKind kind);

}  // namespace game
