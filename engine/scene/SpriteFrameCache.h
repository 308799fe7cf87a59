#pragma once
// Sprite frames by name, read from the property-list sheets sprite-sheet packers write
// (formats 0 to 3). The cache retains the frames it holds.
#include <map>
#include <set>
#include <string>

namespace tw {

class SpriteFrame;
class Texture;

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Drops every frame and the record of loaded sheets (tests).
    static void purge();

    // Reads a sheet once; its texture is the metadata's textureFileName next to the list
    // (or the list's name with .png). A frame with missing keys or wrong types is skipped
    // after one log line naming the list and the key.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null for an unknown name (the caller logs).
    SpriteFrame* spriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t count() const { return frames_.size(); }
    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    void addFrames(const std::string& plist, const std::string* textureFile, Texture* texture);

    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::string> aliases_;
    std::set<std::string> loaded_;
    std::map<std::string, std::set<std::string>> framesOfFile_;
};

}  // namespace tw
