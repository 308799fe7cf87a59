/*
 * Turns property-list sheets into sprite frames fetched by name, and lets frames go and come back
 * on demand. addFrames reads a list, settles its format and picture, and passes each entry through
 * readFrame and clipToPicture before frames_ retains the result. The other maps remember which
 * sheet a name came from and which picture that sheet used. loaded_ is the gate: a list in it is
 * not read again, so letting a frame go takes its sheet out, and a later lookup can read it
 * afresh.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>

#include "engine/base/AssetRequests.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace tw {
namespace {

// One entry in the same shape whatever the sheet's format. The rectangle's size is that of the
// upright frame, even when the picture stores it turned.
struct FrameData {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
};

// Reads one frame entry; false (after one log line naming list, frame and key) when a key
// the format needs is missing or unreadable.
bool readFrame(const PlistValue& f, int format, const std::string& where, FrameData& out) {
    auto rectOf = [&](const char* key) -> std::optional<Rect> {
        auto s = f.requireString(key, where);
        if (!s) return std::nullopt;
        auto r = plist::parseRect(*s);
        if (!r) logError("Property list %s: key '%s' holds '%s', expected {{x,y},{w,h}}", where.c_str(), key, s->c_str());
        return r;
    };
    auto pointOf = [&](const char* key) -> std::optional<Vec2> {
        auto s = f.requireString(key, where);
        if (!s) return std::nullopt;
        auto p = plist::parsePoint(*s);
        if (!p) logError("Property list %s: key '%s' holds '%s', expected {x,y}", where.c_str(), key, s->c_str());
        return p;
    };
    auto sizeOf = [&](const char* key) -> std::optional<Size> {
        auto s = f.requireString(key, where);
        if (!s) return std::nullopt;
        auto z = plist::parseSize(*s);
        if (!z) logError("Property list %s: key '%s' holds '%s', expected {w,h}", where.c_str(), key, s->c_str());
        return z;
    };
    // A missing key is a plain false; a key that is there but unreadable gives nullopt. Callers
    // must therefore test the optional itself, not the value in it.
    auto optionalBool = [&](const char* key) -> std::optional<bool> {
        if (!f.find(key)) return false;
        return f.requireBoolean(key, where);
    };

    if (format == 0) {
        auto x = f.requireNumber("x", where);
        if (!x) return false;
        auto y = f.requireNumber("y", where);
        if (!y) return false;
        auto w = f.requireNumber("width", where);
        if (!w) return false;
        auto h = f.requireNumber("height", where);
        if (!h) return false;
        auto ox = f.requireNumber("offsetX", where);
        if (!ox) return false;
        auto oy = f.requireNumber("offsetY", where);
        if (!oy) return false;
        auto ow = f.requireNumber("originalWidth", where);
        if (!ow) return false;
        auto oh = f.requireNumber("originalHeight", where);
        if (!oh) return false;
        out.rect = Rect(float(*x), float(*y), float(*w), float(*h));
        out.offset = {float(*ox), float(*oy)};
        // Signs are dropped here, so a size of -64 counts as 64; a zero is replaced by the
        // rectangle's size further down.
        out.original = {std::fabs(float(*ow)), std::fabs(float(*oh))};
    } else if (format == 1 || format == 2) {
        auto r = rectOf("frame");
        if (!r) return false;
        auto o = pointOf("offset");
        if (!o) return false;
        auto s = sizeOf("sourceSize");
        if (!s) return false;
        // Format 1 has no rotation: a "rotated" key in such an entry is ignored.
        auto rot = format == 2 ? optionalBool("rotated") : std::optional<bool>(false);
        if (!rot) return false;
        out.rect = *r;
        out.offset = *o;
        out.original = *s;
        out.rotated = *rot;
    } else {
        auto size = sizeOf("spriteSize");
        if (!size) return false;
        auto o = pointOf("spriteOffset");
        if (!o) return false;
        auto s = sizeOf("spriteSourceSize");
        if (!s) return false;
        auto r = rectOf("textureRect");
        if (!r) return false;
        auto rot = optionalBool("textureRotated");
        if (!rot) return false;
        // Only the origin of textureRect is used. With textureRect {{10,20},{30,40}} and
        // spriteSize {32,40} the frame is 32 by 40 at 10,20.
        out.rect = Rect(r->origin, *size);
        out.offset = *o;
        out.original = *s;
        out.rotated = *rot;
    }
    const float numbers[] = {out.rect.origin.x, out.rect.origin.y, out.rect.size.width, out.rect.size.height,
                             out.offset.x, out.offset.y, out.original.width, out.original.height};
    for (float v : numbers) {
        // Written as a negated <= so that NaN, which fails every comparison, is refused along with
        // infinities and huge values.
        if (!(std::fabs(v) <= 1e7f)) {
            logError("Property list %s: a number of the frame is not finite or past any picture", where.c_str());
            return false;
        }
    }
    if (out.rect.size.width < 0 || out.rect.size.height < 0) {
        logError("Property list %s: negative frame size", where.c_str());
        return false;
    }
    // One bad side replaces both. This runs before any clipping, so an untrimmed frame keeps its
    // full original size even if its rectangle is cut later.
    if (out.original.width <= 0 || out.original.height <= 0) out.original = out.rect.size;
    return true;
}

// A frame reaching past its picture would sample what is not there: it keeps the part
// inside (nothing, when none is), and the list is named in one log line.
void clipToPicture(FrameData& d, const Texture& texture, const std::string& where) {
    const Size pic = texture.contentSize();
    // A rotated frame lies turned in the picture: its width runs down the picture's y.
    const float w = d.rotated ? d.rect.size.height : d.rect.size.width;
    const float h = d.rotated ? d.rect.size.width : d.rect.size.height;
    const float x0 = std::clamp(d.rect.origin.x, 0.0f, pic.width), y0 = std::clamp(d.rect.origin.y, 0.0f, pic.height);
    // Using x0 and y0 as lower bounds keeps the size from going negative. In a picture 100 wide, x
    // 90 with width 20 gives 90 to 100; x 120 gives 100 to 100, an empty frame.
    const float x1 = std::clamp(d.rect.origin.x + w, x0, pic.width), y1 = std::clamp(d.rect.origin.y + h, y0, pic.height);
    if (x0 == d.rect.origin.x && y0 == d.rect.origin.y && x1 - x0 == w && y1 - y0 == h) return;
    logError("Property list %s: the frame {{%g,%g},{%g,%g}} reaches outside its %gx%g picture; clipped to it",
             where.c_str(), d.rect.origin.x, d.rect.origin.y, w, h, pic.width, pic.height);
    d.rect.origin = {x0, y0};
    // Turns the picture's extents back into the upright size. A rotated 60 by 20 frame at 90,0 in
    // a 100 by 100 picture covers 20 across and 60 down; cut to 10 across, it becomes 60 by 10.
    d.rect.size = d.rotated ? Size{y1 - y0, x1 - x0} : Size{x1 - x0, y1 - y0};
}

// A dot counts only after the last slash: "ui/hero.plist" gives "ui/hero.png", while
// "sheets.v2/hero" has no extension and gives "sheets.v2/hero.png".
std::string replacedExtension(const std::string& file, const char* ext) {
    const auto dot = file.find_last_of('.');
    const auto slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + ext;
    return file.substr(0, dot) + ext;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::purge() { instance().removeSpriteFrames(); }

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// Of the three overloads this one alone notes an asset request; the others and the rereads in
// spriteFrameByName go straight to addFrames.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    noteAssetRequest(AssetRequestKind::FrameList, plist);
    addFrames(plist, nullptr, nullptr);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    addFrames(plist, &textureFile, nullptr);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    addFrames(plist, nullptr, texture);
}

// A given texture wins over textureFile, which wins over the metadata's name. The gate looks at
// the list's name alone, so adding a loaded list with another picture changes nothing. The early
// returns leave the list out of loaded_, so a list that could not be read is tried again on the
// next call.
void SpriteFrameCache::addFrames(const std::string& file, const std::string* textureFile, Texture* texture) {
    if (loaded_.count(file)) return;
    auto root = plist::readFile(file);
    if (!root) return;
    if (!root->isDict()) {
        logError("Property list %s: the root is %s, expected a dict", file.c_str(),
                 PlistValue::typeName(root->type()));
        return;
    }
    const PlistValue* frames = root->requireDict("frames", file);
    if (!frames) return;

    // Stays -1 without usable metadata or with a negative format; each entry's keys then decide.
    int format = -1;
    std::string metaTexture;
    if (const PlistValue* meta = root->find("metadata")) {
        if (!meta->isDict()) {
            logError("Property list %s: key 'metadata' is %s, expected a dict", file.c_str(),
                     PlistValue::typeName(meta->type()));
        } else {
            if (meta->find("format")) {
                // Cast straight to int, 4294967298 would typically become 2, a known format;
                // clamped, it becomes 4 and is refused below.
                auto f = meta->requireInteger("format", file);
                // Any number past the known formats is one unknown format, not a wrapped one.
                if (f) format = static_cast<int>(std::clamp<int64_t>(*f, -1, 4));
            }
            if (const PlistValue* t = meta->find("textureFileName")) {
                if (t->type() == PlistValue::Type::String)
                    metaTexture = t->text();
                else
                    logError("Property list %s: key 'textureFileName' is %s, expected a string", file.c_str(),
                             PlistValue::typeName(t->type()));
            }
        }
    }
    if (format > 3) {
        logError("Property list %s: sheet format %d is not supported", file.c_str(), format);
        return;
    }

    if (!texture) {
        std::string picture;
        if (textureFile) {
            picture = *textureFile;
        } else if (!metaTexture.empty()) {
            // The picture sits next to its list.
            picture = FileUtils::directoryOf(file) + metaTexture;
        } else {
            picture = replacedExtension(file, ".png");
        }
        texture = TextureCache::instance().addImage(picture);
    }
    // A picture handed over without a name cannot be read again: neither can its frames.
    const bool rereadable = texture && !texture->name().empty();
    // The texture's own name is kept, so a reread uses the picture these frames had, even when the
    // metadata names another.
    if (rereadable) pictureOfSheet_[file] = texture->name();

    // A reread finds the set from the first time and adds to it.
    auto& names = framesOfFile_[file];
    for (const auto& [name, entry] : frames->members()) {
        const std::string where = file + " frame '" + name + "'";
        if (!entry.isDict()) {
            logError("Property list %s: is %s, expected a dict", where.c_str(), PlistValue::typeName(entry.type()));
            continue;
        }
        // Without metadata, the keys tell the format.
        int fmt = format;
        // Format 2 also covers format 1, whose keys are the same but for the optional "rotated".
        if (fmt < 0) fmt = entry.find("frame") ? 2 : entry.find("textureRect") ? 3 : 0;
        FrameData d;
        // A bad entry costs only itself; the list still ends up in loaded_, so asking for the
        // skipped name does not read it again.
        if (!readFrame(entry, fmt, where, d)) continue;
        // The rectangles were measured on the real picture, so the placeholder's size must not cut
        // them.
        if (texture && !texture->isPlaceholder()) clipToPicture(d, *texture, where);
        SpriteFrame* frame = SpriteFrame::create(texture, d.rect, d.rotated, d.offset, d.original);
        frame->setName(name);
        addSpriteFrame(frame, name);
        names.insert(name);
        if (rereadable) sheetOfFrame_[name] = file;
        if (fmt == 3) {
            if (const PlistValue* aliases = entry.find("aliases"); aliases && aliases->isArray()) {
                for (const auto& a : aliases->items())
                    if (a.type() == PlistValue::Type::String) aliases_[a.text()] = name;
            }
        }
    }
    loaded_.insert(file);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old one is released: registering the same frame again while only the
    // cache holds it would otherwise destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

// A frame's own name wins over an alias, and an alias is followed one step only. The result is not
// retained for the caller.
SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    auto a = aliases_.find(name);
    if (a != aliases_.end()) {
        it = frames_.find(a->second);
        if (it != frames_.end()) return it->second;
    }
    return nullptr;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
    noteAssetRequest(AssetRequestKind::Frame, name);
    if (SpriteFrame* f = find(name)) return f;
    auto a = aliases_.find(name);
    // Aliases outlive their frames, so an alias still leads to the sheet. If that sheet counts as
    // loaded, reading it would add nothing and the answer is null.
    auto sheet = sheetOfFrame_.find(a != aliases_.end() ? a->second : name);
    if (sheet == sheetOfFrame_.end() || loaded_.count(sheet->second)) return nullptr;
    // Copies: reading the sheet again writes these maps.
    const std::string plist = sheet->second, picture = pictureOfSheet_[plist];
    addFrames(plist, &picture, nullptr);
    return find(name);
}

// Marks the whole sheet unread for the sake of one frame. The next read makes new objects for all
// its readable entries, replacing those still cached; other holders keep the old ones. The
// sheetOfFrame_ entry stays, since the reread depends on it.
void SpriteFrameCache::forget(const std::string& name) {
    auto sheet = sheetOfFrame_.find(name);
    if (sheet == sheetOfFrame_.end()) return;
    loaded_.erase(sheet->second);
    auto names = framesOfFile_.find(sheet->second);
    if (names != framesOfFile_.end()) names->second.erase(name);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    frames_.erase(it);
    f->release();
    // Its sheet may be read again; asking for the frame by name does not bring it back.
    forget(name);
    // Must follow forget, which finds the sheet through this entry.
    sheetOfFrame_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // forget empties a sheet's set but leaves the set itself, so a sheet whose frames were all let
    // go is still found here.
    auto it = framesOfFile_.find(plist);
    if (it == framesOfFile_.end()) return;
    for (const auto& name : it->second) {
        auto f = frames_.find(name);
        if (f == frames_.end()) continue;
        SpriteFrame* frame = f->second;
        frames_.erase(f);
        frame->release();
    }
    framesOfFile_.erase(it);
    // Asking for one of its frames does not read it again (not even for one let go before).
    std::erase_if(sheetOfFrame_, [&](const auto& entry) { return entry.second == plist; });
    loaded_.erase(plist);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The one reference is the cache's own. A frame just created also counts for the
        // autorelease pool and stays until that drains.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            // The name is passed by reference to the map's key, so the entry must still exist
            // here.
            forget(it->first);
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeFramesOfUnusedPictures() {
    // Per picture: how many of the cache's frames show it, and how many of those only
    // the cache holds.
    std::map<const Texture*, std::pair<unsigned, unsigned>> onPicture;
    for (const auto& [name, frame] : frames_) {
        if (!frame->texture()) continue;
        auto& [all, idle] = onPicture[frame->texture()];
        ++all;
        if (frame->referenceCount() == 1) ++idle;
    }
    // Decided for every picture before any frame goes (each frame let go is one holder less).
    std::set<const Texture*> unused;
    for (const auto& [t, counts] : onPicture) {
        const bool cached = !t->name().empty() && TextureCache::instance().textureForKey(t->name()) == t;
        // Each frame holds its texture once. Three idle frames and the texture cache make 4, so
        // the picture is unused; a sprite holding the texture makes it 5, and the picture stays.
        if (counts.second == counts.first && t->referenceCount() == counts.first + (cached ? 1u : 0u))
            unused.insert(t);
    }
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Frames without a texture never match and stay. The pointers are only compared, as a
        // picture may already be gone.
        if (unused.count(it->second->texture())) {
            it->second->release();
            forget(it->first);
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // Moved out first, so anything a release sets off finds the cache empty.
    auto all = std::move(frames_);
    frames_.clear();
    for (auto& [n, f] : all) f->release();
    aliases_.clear();
    loaded_.clear();
    framesOfFile_.clear();
    sheetOfFrame_.clear();
    pictureOfSheet_.clear();
}

}  // namespace tw
