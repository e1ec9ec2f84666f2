#include "LectureBmp.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Offsets in the file of the fields read, from the start of the 14-byte file header.
constexpr std::size_t champDebutPixels = 10;
constexpr std::size_t champLargeur = 18;
constexpr std::size_t champHauteur = 22;
constexpr std::size_t champBitsParPixel = 28;
constexpr std::size_t champCompression = 30;
constexpr std::size_t champMasques = 54; // red, green, blue masks after a 40-byte info header
// Compression codes: plain pixels, or pixels laid out by the three masks.
constexpr std::uint32_t sansCompression = 0;
constexpr std::uint32_t avecMasques = 3;

// Little-endian unsigned integer of taille bytes at position.
std::uint32_t litEntier(const std::vector<unsigned char>& octets, std::size_t position, std::size_t taille)
{
    std::uint32_t valeur = 0;
    for (std::size_t i = taille; i > 0; --i)
    {
        valeur = (valeur << 8) | octets[position + i - 1];
    }
    return valeur;
}

// The 8-bit channel that masque selects in a 32-bit pixel.
std::uint32_t extraitCanal(std::uint32_t valeur, std::uint32_t masque)
{
    if (masque == 0)
    {
        return 0;
    }
    while ((masque & 1U) == 0)
    {
        masque >>= 1;
        valeur >>= 1;
    }
    return valeur & masque;
}
} // namespace

std::optional<Image> lisBmp(const std::filesystem::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    const std::vector<unsigned char> octets((std::istreambuf_iterator<char>(fichier)),
                                            std::istreambuf_iterator<char>());
    if (octets.size() < champMasques + 12 || octets[0] != 'B' || octets[1] != 'M')
    {
        return std::nullopt;
    }
    const auto largeur = static_cast<std::int32_t>(litEntier(octets, champLargeur, 4));
    const auto hauteurSignee = static_cast<std::int32_t>(litEntier(octets, champHauteur, 4));
    const std::uint32_t bits = litEntier(octets, champBitsParPixel, 2);
    const std::uint32_t compression = litEntier(octets, champCompression, 4);
    const bool versLeBas = hauteurSignee < 0; // a negative height stores the top row first
    const std::int32_t hauteur = versLeBas ? -hauteurSignee : hauteurSignee;
    if (largeur <= 0 || hauteur <= 0 || (bits != 24 && bits != 32) ||
        (compression != sansCompression && !(compression == avecMasques && bits == 32)))
    {
        return std::nullopt;
    }
    std::uint32_t masques[3] = {0xFF0000U, 0x00FF00U, 0x0000FFU};
    if (compression == avecMasques)
    {
        for (std::size_t canal = 0; canal < 3; ++canal)
        {
            masques[canal] = litEntier(octets, champMasques + 4 * canal, 4);
        }
    }
    const std::size_t octetsParPixel = bits / 8;
    // Each row is padded to a multiple of 4 bytes.
    const std::size_t pas = (static_cast<std::size_t>(largeur) * octetsParPixel + 3) / 4 * 4;
    const std::size_t debut = litEntier(octets, champDebutPixels, 4);
    if (octets.size() < debut + pas * static_cast<std::size_t>(hauteur))
    {
        return std::nullopt;
    }
    Image image{largeur, hauteur, {}};
    image.pixels.reserve(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur));
    for (std::int32_t y = 0; y < hauteur; ++y)
    {
        const std::size_t ligne = static_cast<std::size_t>(versLeBas ? y : hauteur - 1 - y);
        for (std::int32_t x = 0; x < largeur; ++x)
        {
            const std::uint32_t valeur = litEntier(
                octets, debut + ligne * pas + static_cast<std::size_t>(x) * octetsParPixel, octetsParPixel);
            image.pixels.push_back((extraitCanal(valeur, masques[0]) << 16) |
                                   (extraitCanal(valeur, masques[1]) << 8) |
                                   extraitCanal(valeur, masques[2]));
        }
    }
    return image;
}
