// The host's squeeze string: parsed as the game parses it, handed over through the task
// queue, and applied to a screen's layer with a picture on it, drawn while it animates.
#include <string>

#include "FuzzWorld.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "shell/AppEntryPoints.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenFit.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World world;
    std::string text(reinterpret_cast<const char*>(data), size);
    Layer* layer = Layer::create();
    DecodedImage img;
    img.width = img.height = 8;
    img.pixels.assign(64, 0xffff8000u);
    Sprite* s = Sprite::createWithTexture(Texture::createFromImage(img));
    s->setPosition(160, 240);
    layer->addChild(s);
    world.scene()->addChild(layer);
    ScaleMyView(text);
    world.frames(1);  // the request reaches the main thread
    screenFitInit(layer);
    world.frames(1);
    ScaleMyView(text);
    world.frames(1);
    screenFitUpdate(layer);
    world.frames(20);
    ScalePixels = 100;
    IsScaleWithAnimation = false;
    return 0;
}
