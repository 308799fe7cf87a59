// Property lists as the sprite-sheet packers and particle designers write them: parsed,
// read as a particle description (then emitted, stepped and drawn) and as a sheet (each
// frame made into a sprite and drawn).
#include <cstdio>
#include <string_view>

#include "FuzzWorld.h"
#include "engine/base/PropertyList.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/ParticleDescription.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World world;
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto root = plist::parse(xml, "fuzz.plist");
    if (root) {
        ParticleDescription d = readParticleDescription(*root, "fuzz.plist");
        // No texture files on the fuzzer's disk: the embedded data or the placeholder.
        d.textureFile.clear();
        ParticleSystem* p = ParticleSystem::createWithDescription(d, "fuzz.plist");
        p->setPosition(32, 48);
        world.scene()->addChild(p);
        world.frames(3);
        world.scene()->removeChild(p, true);
    }
    DecodedImage img;
    img.width = 16;
    img.height = 16;
    img.pixels.assign(256, 0xff808080u);
    Texture* sheet = Texture::createFromImage(img);
    const std::string path = fuzz::scratchFile("sheet.plist", data, size);
    auto& cache = SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(path, sheet);
    const PlistValue* frames = root && root->isDict() ? root->find("frames") : nullptr;
    if (frames && frames->isDict()) {
        for (const auto& [name, entry] : frames->members()) {
            SpriteFrame* frame = cache.spriteFrameByName(name);
            if (!frame) continue;
            Sprite* s = Sprite::createWithSpriteFrame(frame);
            s->setPosition(32, 48);
            s->setRotation(30);
            world.scene()->addChild(s);
        }
    }
    world.frames(1);
    SpriteFrameCache::purge();
    std::remove(path.c_str());
    return 0;
}
