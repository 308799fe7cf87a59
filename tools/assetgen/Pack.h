#pragma once
// Sprite sheets and particle descriptions of the placeholder pack.
#include <cstdint>
#include <string>
#include <vector>

#include "Paint.h"

namespace assetgen {

struct SheetFiles {
    std::vector<uint8_t> plist;
    std::vector<uint8_t> png;
    std::vector<uint8_t> rgba;  // the packed picture, for the contact sheet
    int width = 0, height = 0;
};

// Draws, trims and packs every frame of one sheet ("char2_hpy.plist") into its picture
// ("char2_hpy.png") and its frame list. False with a message if the name is unknown.
bool makeSheet(const std::string& plistName, const std::vector<std::string>& frameNames, SheetFiles& out,
               std::string& error);

// A particle description and the picture it names (also embedded in the description).
bool makeParticle(const std::string& plistName, std::vector<uint8_t>& plist, std::vector<uint8_t>& png,
                  std::vector<uint8_t>& rgba, int& size, std::string& error);

}  // namespace assetgen
