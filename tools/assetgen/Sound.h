#pragma once
// Voice lines (espeak-ng), synthesised effects and the music loop, encoded with ffmpeg
// in the format each file name says.
#include <filesystem>
#include <string>

#include "shell/AssetCatalogue.h"

namespace assetgen {

// Checks that espeak-ng and ffmpeg can be run; false with a message naming what is missing.
bool soundToolsAvailable(std::string& error);

// Renders and encodes one sound into `outFile`. False with a message on failure.
bool makeSound(const std::string& name, game::AssetKind kind, const std::filesystem::path& outFile,
               std::string& error);

// The words a voice line speaks, from its file name ("its hurting.mp3" -> "it's hurting").
std::string spokenWords(const std::string& fileName);

}  // namespace assetgen
