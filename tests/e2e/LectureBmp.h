#pragma once

// Reads a BMP file as SDL's writer produces it (24 or 32 bits per pixel, uncompressed or with
// colour masks, rows bottom-up or top-down), independently of SDL.

#include "ServeurX.h" // Required for: Image

#include <filesystem>
#include <optional>

// The picture, or nothing when the file is missing, truncated (still being written) or in a
// form SDL does not write.
std::optional<Image> lisBmp(const std::filesystem::path& chemin);
