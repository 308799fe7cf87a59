#pragma once
// One texture per picture name, shared by every sprite that shows it. The cache holds one
// reference to each texture it keeps.
#include <map>
#include <set>
#include <string>

#include "engine/base/Geometry.h"

namespace tw {

class Texture;

class TextureCache {
public:
    static TextureCache& instance();
    // Drops every texture and forgets which names were reported missing (tests).
    static void purge();

    // Stored pixels per picture pixel, per axis, for pictures loaded from now on: the
    // director sets it from its frame and design sizes; 1 until then.
    static void setStorageScale(Vec2 scale);
    static Vec2 storageScale();

    // The texture of `file`, loaded on first use. Never null: a missing, corrupt or empty
    // picture logs one error naming the file (once per name) and gives the magenta
    // placeholder. The texture belongs to the cache; retain it to keep it past a removal.
    // A picture cached at another storage scale (before a new surface size) is reloaded.
    Texture* addImage(const std::string& file);
    // Registers a texture made elsewhere under `name` (the cache retains it).
    void addTexture(Texture* texture, const std::string& name);
    // Null when nothing is cached under that name.
    Texture* textureForKey(const std::string& name) const;

    // Textures nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTextureForKey(const std::string& name);
    void removeTexture(Texture* texture);
    size_t count() const { return textures_.size(); }
    // The stored pixels of every texture kept, in bytes.
    size_t bytes() const;
    // Logs each texture with its size and stored bytes, then the total.
    void dumpMemoryReport() const;

    ~TextureCache();

private:
    TextureCache() = default;
    std::map<std::string, Texture*> textures_;
    std::set<std::string> reported_;
};

}  // namespace tw
