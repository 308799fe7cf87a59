#pragma once
// Sprite frames by name, read from the property-list sheets sprite-sheet packers write
// (formats 0 to 3). The cache retains the frames it holds. A frame let go while unused
// (a screen left) is read again from its sheet the next time it is asked for.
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
    // Null for an unknown name (the caller logs). A frame of a sheet read before, since
    // let go, reads that sheet again.
    SpriteFrame* spriteFrameByName(const std::string& name);

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Frames nothing but the cache holds; their sheets count as unread again.
    void removeUnusedSpriteFrames();
    // The same, only for pictures nothing shows any more: nothing but this cache's frames
    // and the texture cache holds them. The sheets of pictures still shown stay whole.
    void removeFramesOfUnusedPictures();
    void removeSpriteFrames();
    size_t count() const { return frames_.size(); }
    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    void addFrames(const std::string& plist, const std::string* textureFile, Texture* texture);
    // A frame no longer held: its sheet will be read again when it is next wanted.
    void forget(const std::string& frame);
    SpriteFrame* find(const std::string& name) const;

    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::string> aliases_;
    std::set<std::string> loaded_;
    std::map<std::string, std::set<std::string>> framesOfFile_;
    // Every frame name ever read, with its sheet, and each sheet's picture (empty: the
    // one the sheet names), so that a frame let go can be read again.
    std::map<std::string, std::string> sheetOfFrame_;
    std::map<std::string, std::string> pictureOfSheet_;
};

}  // namespace tw
