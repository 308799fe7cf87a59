/*
 * Makes sprites from a picture file or from a sprite frame. The overloads that take a parent go
 * through the one taking only a file, which gets its texture from the shared texture cache; the
 * lookup by name goes through the frame factory. Each factory autoreleases its image, so the image
 * lasts only if a parent or the caller retains it.
 */
#include "kit/ZorImage.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

ZorImage* ZorImage::imageAdd(tw::Node* parent, const std::string& file, float x, float y) {
    ZorImage* image = imageAdd(file);
    image->setPosition(x, y);
    if (parent) parent->addChild(image);
    return image;
}

ZorImage* ZorImage::imageAdd(tw::Node* parent, const std::string& file) { return imageAdd(parent, file, 0, 0); }

ZorImage* ZorImage::imageAdd(const std::string& file) {
    auto* image = new ZorImage();
    tw::Texture* texture = tw::TextureCache::instance().addImage(file);
    // The rectangle starts at the origin with the texture's own size, so the whole picture shows.
    image->initWithTexture(texture, tw::Rect({0, 0}, texture->contentSize()), false);
    image->setPictureName(file);
    image->autorelease();
    return image;
}

ZorImage* ZorImage::imageAddWithSpriteFrame(tw::SpriteFrame* frame) {
    if (!frame || !frame->texture()) return nullptr;
    auto* image = new ZorImage();
    image->setDisplayFrame(frame);
    image->setPictureName(frame->name());
    image->autorelease();
    return image;
}

ZorImage* ZorImage::imageAddWithSpriteFrameName(const std::string& name) {
    char message[256];
    std::snprintf(message, sizeof message, "Invalid spriteFrameName: %s", name.c_str());
    tw::SpriteFrame* frame = tw::SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        tw::assertReport(message, "Classes/ZorImage", __func__, __LINE__);
        return nullptr;
    }
    ZorImage* image = imageAddWithSpriteFrame(frame);
    // The name asked for replaces the frame's own name; a frame without a texture has already
    // given null.
    if (image) image->setPictureName(name);
    return image;
}

void ZorImage::imageChange(const std::string& file) { setTexture(tw::TextureCache::instance().addImage(file)); }

// Masking wraps instead of clamping: 256 gives 0, 300 gives 44 and -1 gives 255.
void ZorImage::applyColor(int r, int g, int b) {
    setColor({static_cast<uint8_t>(r & 0xff), static_cast<uint8_t>(g & 0xff), static_cast<uint8_t>(b & 0xff)});
}
