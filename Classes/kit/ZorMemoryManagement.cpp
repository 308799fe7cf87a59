/*
 * Forwards each call to the shared texture cache, to drop every texture, the unused ones or one by
 * its key, or to log a report.
 */
#include "kit/ZorMemoryManagement.h"

#include "engine/render/TextureCache.h"

void ZorMemoryManagement::releaseAllImageCatch() { tw::TextureCache::instance().removeAllTextures(); }
void ZorMemoryManagement::releaseUnusedImageCatch() { tw::TextureCache::instance().removeUnusedTextures(); }
void ZorMemoryManagement::releaseImageCatchForName(const std::string& name) {
    tw::TextureCache::instance().removeTextureForKey(name);
}
void ZorMemoryManagement::fetchImageCatchMemory() { tw::TextureCache::instance().dumpMemoryReport(); }
