// PNG files: decoded, and what decodes becomes a texture drawn turned and scaled.
#include <string_view>

#include "FuzzWorld.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage img;
    std::string error;
    if (!decodePng(std::string_view(reinterpret_cast<const char*>(data), size), img, error)) return 0;
    // Drawing a big picture says nothing a small one does not; decoding it is the test.
    if (static_cast<size_t>(img.width) * img.height > 512 * 512) return 0;
    fuzz::World world;
    Sprite* s = Sprite::createWithTexture(Texture::createFromImage(img));
    s->setPosition(32, 48);
    s->setRotation(17);
    s->setScale(0.7f);
    world.scene()->addChild(s);
    world.frames(1);
    return 0;
}
