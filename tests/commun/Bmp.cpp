#include "Bmp.h"

#include <cstdint>
#include <cstdlib> // Required for: std::abs(std::int64_t)
#include <fstream>
#include <iterator> // Required for: std::istreambuf_iterator
#include <vector>

namespace
{
// Offsets in the file of the fields read, from the start of the 14-byte file header.
constexpr std::size_t champTailleFichier = 2;
constexpr std::size_t champDebutPixels = 10;
constexpr std::size_t champLargeur = 18;
constexpr std::size_t champHauteur = 22;
constexpr std::size_t champBitsParPixel = 28; // 16 bits, after the 16-bit plane count
constexpr std::size_t champCompression = 30;
constexpr std::size_t champMasques = 54; // red, green, blue masks after a 40-byte info header
// The 14-byte file header and the 40-byte info header every BMP written by SDL starts with.
constexpr std::size_t tailleEnTetes = 54;
// Compression codes: plain pixels, or pixels laid out by the three masks.
constexpr std::uint32_t sansCompression = 0;
constexpr std::uint32_t avecMasques = 3;

// Where the pixels lie in the file and how to read them.
struct Disposition
{
    std::int32_t largeur = 0;
    std::int64_t hauteurSignee = 0; // as written: negative when the top row comes first
    std::size_t hauteur = 0;        // rows, whatever their order
    std::size_t octetsParPixel = 0;
    std::uint32_t masques[3] = {0xFF0000U, 0x00FF00U, 0x0000FFU}; // red, green, blue
    std::size_t debut = 0;                                        // offset of the first stored row
    std::size_t pas = 0;                                          // bytes per row, padding included
};

std::vector<unsigned char> litOctets(const std::filesystem::path& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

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

// What is wrong with the headers as SDL's writer fills them, or empty when they describe pixels
// the file holds entirely; a file still being written is caught here, by its size field or its
// missing rows.
std::string analyseEnTetes(const std::vector<unsigned char>& octets, Disposition& disposition)
{
    if (octets.size() < tailleEnTetes || octets[0] != 'B' || octets[1] != 'M')
    {
        return "not a BMP file";
    }
    const std::uint32_t tailleAnnoncee = litEntier(octets, champTailleFichier, 4);
    if (tailleAnnoncee != octets.size())
    {
        return "size field " + std::to_string(tailleAnnoncee) + " for a file of " +
               std::to_string(octets.size());
    }
    disposition.largeur = static_cast<std::int32_t>(litEntier(octets, champLargeur, 4));
    disposition.hauteurSignee = static_cast<std::int32_t>(litEntier(octets, champHauteur, 4));
    disposition.hauteur = static_cast<std::size_t>(std::abs(disposition.hauteurSignee));
    // Neither side may exceed the file's size: that bounds the product below.
    if (disposition.largeur <= 0 || disposition.hauteur == 0 ||
        static_cast<std::size_t>(disposition.largeur) > octets.size() || disposition.hauteur > octets.size())
    {
        return "picture of " + std::to_string(disposition.largeur) + " x " +
               std::to_string(disposition.hauteurSignee);
    }
    const std::uint32_t bits = litEntier(octets, champBitsParPixel, 2);
    if (bits != 24 && bits != 32)
    {
        return "depth " + std::to_string(bits);
    }
    const std::uint32_t compression = litEntier(octets, champCompression, 4);
    if (compression == avecMasques && bits == 32 && octets.size() >= champMasques + 12)
    {
        for (std::size_t canal = 0; canal < 3; ++canal)
        {
            disposition.masques[canal] = litEntier(octets, champMasques + 4 * canal, 4);
        }
    }
    else if (compression != sansCompression)
    {
        return "compression " + std::to_string(compression) + " at depth " + std::to_string(bits);
    }
    disposition.octetsParPixel = bits / 8;
    // Each row is padded to a multiple of 4 bytes.
    disposition.pas =
        (static_cast<std::size_t>(disposition.largeur) * disposition.octetsParPixel + 3) / 4 * 4;
    disposition.debut = litEntier(octets, champDebutPixels, 4);
    if (disposition.debut + disposition.pas * disposition.hauteur > octets.size())
    {
        return "pixel rows cut short";
    }
    return "";
}
} // namespace

std::optional<Image> lisBmp(const std::filesystem::path& chemin)
{
    const std::vector<unsigned char> octets = litOctets(chemin);
    Disposition disposition;
    if (!analyseEnTetes(octets, disposition).empty())
    {
        return std::nullopt;
    }
    const bool versLeBas = disposition.hauteurSignee < 0;
    Image image{disposition.largeur, static_cast<int>(disposition.hauteur), {}};
    image.pixels.reserve(static_cast<std::size_t>(disposition.largeur) * disposition.hauteur);
    for (std::size_t y = 0; y < disposition.hauteur; ++y)
    {
        const std::size_t ligne = versLeBas ? y : disposition.hauteur - 1 - y;
        for (std::size_t x = 0; x < static_cast<std::size_t>(disposition.largeur); ++x)
        {
            const std::uint32_t valeur = litEntier(
                octets, disposition.debut + ligne * disposition.pas + x * disposition.octetsParPixel,
                disposition.octetsParPixel);
            image.pixels.push_back((extraitCanal(valeur, disposition.masques[0]) << 16) |
                                   (extraitCanal(valeur, disposition.masques[1]) << 8) |
                                   extraitCanal(valeur, disposition.masques[2]));
        }
    }
    return image;
}

std::string defautBmp(const std::filesystem::path& chemin, int largeur, int hauteur)
{
    Disposition disposition;
    const std::string defaut = analyseEnTetes(litOctets(chemin), disposition);
    if (!defaut.empty())
    {
        return defaut;
    }
    if (disposition.largeur != largeur || disposition.hauteur != static_cast<std::size_t>(hauteur))
    {
        return "picture of " + std::to_string(disposition.largeur) + " x " +
               std::to_string(disposition.hauteurSignee);
    }
    return "";
}
