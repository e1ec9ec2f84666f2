#pragma once

// BMP files as SDL's writer produces them (24 or 32 bits per pixel, uncompressed or with colour
// masks, rows bottom-up or top-down), read byte by byte without SDL so that a snapshot is
// judged independently of the library that wrote it.

#include "Image.h"

#include <filesystem>
#include <optional>
#include <string>

// The picture, or nothing when the file is missing, truncated (still being written) or in a
// form SDL does not write.
std::optional<Image> lisBmp(const std::filesystem::path& chemin);

// Empty when the file is a BMP of largeur x hauteur pixels whose headers agree with its size;
// otherwise what is wrong with it.
std::string defautBmp(const std::filesystem::path& chemin, int largeur, int hauteur);
