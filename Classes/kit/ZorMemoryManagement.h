#pragma once
// The engine's picture cache.
#include <string>

class ZorMemoryManagement {
public:
    static void releaseAllImageCatch();
    // Drops the pictures no node shows.
    static void releaseUnusedImageCatch();
    static void releaseImageCatchForName(const std::string& name);
    // Writes what the cache holds, and its memory, to the log.
    static void fetchImageCatchMemory();
};
