/*
 * Loads pictures by file name and keeps one texture for each name, with one reference held per map
 * entry. addImage is the main path: it answers from the map, or reads and decodes the file, makes
 * a texture at the current storage scale and stores it. That scale is one value for the whole
 * process, so it has to be set before the pictures that need it are loaded. The removal methods
 * take entries out and give their references back; a texture retained elsewhere lives on.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/AssetRequests.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace tw {
namespace {
Vec2 g_storageScale{1, 1};
}  // namespace

void TextureCache::setStorageScale(Vec2 scale) { g_storageScale = scale; }
Vec2 TextureCache::storageScale() { return g_storageScale; }

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::purge() {
    TextureCache& c = instance();
    c.removeAllTextures();
    c.reported_.clear();
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& file) {
    noteAssetRequest(AssetRequestKind::Picture, file);
    const Vec2 scale = storageScale();
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        // A texture made for another frame size would no longer copy 1:1.
        if (it->second->storageScale() == scale || it->second->isPlaceholder()) return it->second;
        // A sprite that retained the old texture keeps it: only the cache's reference goes, and
        // the name is loaded again below at the new scale.
        Texture* old = it->second;
        textures_.erase(it);
        old->release();
    }
    Texture* texture = nullptr;
    std::string error;
    if (file.empty()) {
        error = "no file name given";
    } else if (auto bytes = FileUtils::instance().readFile(file)) {
        DecodedImage img;
        if (decodePng(*bytes, img, error)) texture = Texture::createFromImage(img, scale);
    } else {
        error = "file not found";
    }
    if (!texture) {
        // insert tells whether the name is new, so another failed load of the same picture, say
        // after removeAllTextures, logs nothing more until purge.
        if (reported_.insert(file).second)
            logError("Picture %s cannot be loaded (%s); showing a magenta placeholder", file.c_str(), error.c_str());
        texture = Texture::createPlaceholder();
    }
    texture->setName(file);
    // The texture comes autoreleased, so without this reference the map would soon point at freed
    // memory.
    texture->retain();
    textures_[file] = texture;
    return texture;
}

void TextureCache::addTexture(Texture* texture, const std::string& name) {
    if (!texture) return;
    // Retained before the old entry is released: registering the same texture again under its name
    // could otherwise drop the last reference and free it.
    texture->retain();
    auto it = textures_.find(name);
    if (it != textures_.end()) it->second->release();
    if (texture->name().empty()) texture->setName(name);
    textures_[name] = texture;
}

Texture* TextureCache::textureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one means that the map's own reference is the last.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied before the first release, so code run by a texture's end finds no entry
    // that points at it.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [name, t] : all) t->release();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

size_t TextureCache::bytes() const {
    size_t total = 0;
    for (const auto& [name, t] : textures_) total += t->bytes();
    return total;
}

void TextureCache::dumpMemoryReport() const {
    size_t total = 0;
    for (const auto& [name, t] : textures_) {
        logInfo("texture \"%s\" rc=%u size=%dx%d stored=%dx%d bytes=%zu%s", name.c_str(), t->referenceCount(),
                t->pixelsWide(), t->pixelsHigh(), t->storedWidth(), t->storedHeight(), t->bytes(),
                t->isPlaceholder() ? " (placeholder)" : "");
        total += t->bytes();
    }
    logInfo("textures: %zu, total %zu bytes (%.2f MB)", textures_.size(), total, total / (1024.0 * 1024.0));
}

}  // namespace tw
