// Line rasterizer: exact pixels against a reference computed from the rounding rule directly,
// and memory safety for endpoints off the surface.

#include "FonctionsAffichage.h"

#include <SDL.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Pixel = std::pair<int, int>; // (x, y)
using Pixels = std::set<Pixel>;
__extension__ typedef __int128 Entier128; // products of extents up to 2^33 x 2^32

constexpr Uint32 couleurTrait = 0x12345678u;
constexpr Uint32 sentinelle = 0xDEADBEEFu;

// A 32-bit surface over memory framed by guard zones, each row followed by padding: any write
// outside the width x height pixels shows up as a changed sentinel.
class SurfaceGardee
{
  public:
    SurfaceGardee(int largeur, int hauteur, int pixelsParLigne, int garde = 256)
        : largeur_(largeur), hauteur_(hauteur), ligne_(pixelsParLigne), garde_(garde),
          memoire_(static_cast<std::size_t>(2 * garde + hauteur * pixelsParLigne), sentinelle)
    {
        surface_ = SDL_CreateRGBSurfaceFrom(memoire_.data() + garde_, largeur, hauteur, 32,
                                            4 * pixelsParLigne, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
    }
    ~SurfaceGardee()
    {
        SDL_FreeSurface(surface_);
    }
    SurfaceGardee(const SurfaceGardee&) = delete;
    SurfaceGardee& operator=(const SurfaceGardee&) = delete;

    SDL_Surface* surface() const
    {
        return surface_;
    }
    void efface()
    {
        std::fill(memoire_.begin(), memoire_.end(), sentinelle);
    }
    // The pixels holding the line colour; fails the test when any word outside the pixels
    // (guards or row padding) has changed, or a pixel holds anything but the two values.
    Pixels pixelsTraces() const
    {
        Pixels traces;
        for (std::size_t k = 0; k < memoire_.size(); ++k)
        {
            const long decalage = static_cast<long>(k) - garde_;
            const bool dedans = decalage >= 0 && decalage < static_cast<long>(hauteur_) * ligne_ &&
                                decalage % ligne_ < largeur_;
            if (dedans && memoire_[k] == couleurTrait)
                traces.insert({static_cast<int>(decalage % ligne_), static_cast<int>(decalage / ligne_)});
            else if (memoire_[k] != sentinelle)
                ADD_FAILURE() << "word " << decalage << " changed to " << memoire_[k];
        }
        return traces;
    }

  private:
    int largeur_;
    int hauteur_;
    int ligne_;
    int garde_;
    std::vector<Uint32> memoire_;
    SDL_Surface* surface_;
};

// The pixels of the segment that lie in a largeur x hauteur surface, from the rounding rule:
// after i steps along the major axis the minor coordinate has moved by i * minor / major
// rounded to nearest, an exact half toward the start point, i.e. floor((2 i m + M - 1) / 2M).
// Only the positions of the major axis inside the surface are visited.
Pixels calculeReference(int x1, int y1, int x2, int y2, int largeur, int hauteur)
{
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x2);
    const std::int64_t dy = std::llabs(std::int64_t{y1} - y2);
    const bool xMajeur = dx >= dy;
    // Start: upper endpoint for x-major, left endpoint for y-major; the second one on a tie.
    const bool depuisPremier = xMajeur ? y1 < y2 : x1 < x2;
    const std::int64_t debutX = depuisPremier ? x1 : x2;
    const std::int64_t debutY = depuisPremier ? y1 : y2;
    const std::int64_t finX = depuisPremier ? x2 : x1;
    const std::int64_t finY = depuisPremier ? y2 : y1;
    const std::int64_t debutMajeur = xMajeur ? debutX : debutY;
    const std::int64_t finMajeur = xMajeur ? finX : finY;
    const std::int64_t debutMineur = xMajeur ? debutY : debutX;
    const std::int64_t finMineur = xMajeur ? finY : finX;
    const std::int64_t majeur = xMajeur ? dx : dy;
    const std::int64_t mineur = xMajeur ? dy : dx;
    const std::int64_t sensMineur = finMineur >= debutMineur ? 1 : -1;
    const int limiteMajeur = xMajeur ? largeur : hauteur;
    const int limiteMineur = xMajeur ? hauteur : largeur;

    Pixels attendus;
    for (std::int64_t c = 0; c < limiteMajeur; ++c)
    {
        if (c < std::min(debutMajeur, finMajeur) || c > std::max(debutMajeur, finMajeur))
            continue;
        const std::int64_t i = std::llabs(c - debutMajeur);
        std::int64_t decalage = 0;
        if (majeur > 0)
            decalage =
                static_cast<std::int64_t>((Entier128{2} * i * mineur + majeur - 1) / (Entier128{2} * majeur));
        const std::int64_t m = debutMineur + sensMineur * decalage;
        if (m < 0 || m >= limiteMineur)
            continue;
        attendus.insert(xMajeur ? Pixel{static_cast<int>(c), static_cast<int>(m)}
                                : Pixel{static_cast<int>(m), static_cast<int>(c)});
    }
    return attendus;
}

// Draws the segment in both endpoint orders and compares each with the reference.
void verifieSegment(SurfaceGardee& s, int largeur, int hauteur, int x1, int y1, int x2, int y2)
{
    const Pixels attendus = calculeReference(x1, y1, x2, y2, largeur, hauteur);
    for (const bool inverse : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "(" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")"
                                        << (inverse ? " reversed" : ""));
        s.efface();
        const int resultat = inverse ? SDL_ligne32(s.surface(), x2, y2, x1, y1, couleurTrait)
                                     : SDL_ligne32(s.surface(), x1, y1, x2, y2, couleurTrait);
        ASSERT_EQ(resultat, 0);
        ASSERT_EQ(s.pixelsTraces(), attendus);
    }
}

TEST(SDL_ligne32, ExemplesDonnes)
{
    struct Cas
    {
        int x1, y1, x2, y2;
        std::vector<Pixel> pixels;
    };
    const std::vector<Pixel> horizontale = {{9, 7}, {8, 7}, {7, 7}, {6, 7}, {5, 7}, {4, 7}, {3, 7}};
    const std::vector<Pixel> verticale = {{4, 9}, {4, 8}, {4, 7}, {4, 6}, {4, 5},
                                          {4, 4}, {4, 3}, {4, 2}, {4, 1}};
    const Cas cas[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 2, 4, 0, {{4, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {2, 0, 0, 1, {{2, 0}, {1, 0}, {0, 1}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 4, 2, 0, {{0, 4}, {0, 3}, {1, 2}, {1, 1}, {2, 0}}},
        {0, 0, 6, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}}},
        {3, 7, 9, 7, horizontale},
        {4, 1, 4, 9, verticale},
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    SurfaceGardee s(12, 12, 12);
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
        s.efface();
        ASSERT_EQ(SDL_ligne32(s.surface(), c.x1, c.y1, c.x2, c.y2, couleurTrait), 0);
        const Pixels traces = s.pixelsTraces();
        EXPECT_EQ(traces, Pixels(c.pixels.begin(), c.pixels.end()));
        EXPECT_EQ(traces.size(), c.pixels.size());
    }
}

// Rows are addressed with the pitch: the padding after each row stays untouched.
TEST(SDL_ligne32, SegmentsInterieursCommeLaReference)
{
    constexpr int largeur = 64;
    constexpr int hauteur = 48;
    SurfaceGardee s(largeur, hauteur, largeur + 7);
    std::mt19937 alea(20070514);
    std::uniform_int_distribution<int> colonne(0, largeur - 1);
    std::uniform_int_distribution<int> rangee(0, hauteur - 1);
    for (int k = 0; k < 3000; ++k)
        verifieSegment(s, largeur, hauteur, colonne(alea), rangee(alea), colonne(alea), rangee(alea));
    // Every segment ending on a border, including the corners.
    for (int x = 0; x < largeur; x += 9)
        for (int y = 0; y < hauteur; y += 7)
        {
            verifieSegment(s, largeur, hauteur, 0, 0, x, y);
            verifieSegment(s, largeur, hauteur, largeur - 1, hauteur - 1, x, y);
            verifieSegment(s, largeur, hauteur, largeur - 1, 0, x, y);
        }
}

// Endpoints off the surface: exactly the pixels of the same walk that fall inside are drawn.
TEST(SDL_ligne32, ExtremitesHorsSurfaceDessinentLaPartieVisible)
{
    constexpr int largeur = 40;
    constexpr int hauteur = 30;
    SurfaceGardee s(largeur, hauteur, largeur + 3);
    std::mt19937 alea(90503);
    std::uniform_int_distribution<int> colonne(-70, largeur + 70);
    std::uniform_int_distribution<int> rangee(-70, hauteur + 70);
    for (int k = 0; k < 3000; ++k)
        verifieSegment(s, largeur, hauteur, colonne(alea), rangee(alea), colonne(alea), rangee(alea));
}

// Extreme coordinates: no overflow (the sanitized build checks it) and no write outside.
TEST(SDL_ligne32, ExtremitesExtremes)
{
    constexpr int largeur = 16;
    constexpr int hauteur = 12;
    SurfaceGardee s(largeur, hauteur, largeur + 2, 64);
    const int xs[] = {INT_MIN, INT_MIN + 1, -1, 0, 5, largeur - 1, largeur, INT_MAX - 1, INT_MAX};
    const int ys[] = {INT_MIN, INT_MIN + 1, -1, 0, 5, hauteur - 1, hauteur, INT_MAX - 1, INT_MAX};
    for (const int x1 : xs)
        for (const int y1 : ys)
            for (const int x2 : xs)
                for (const int y2 : ys)
                    verifieSegment(s, largeur, hauteur, x1, y1, x2, y2);
    // Long diagonals through the surface from far away, and near-diagonals that cross it.
    verifieSegment(s, largeur, hauteur, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    verifieSegment(s, largeur, hauteur, INT_MIN + 3, INT_MIN, INT_MAX, INT_MAX - 2);
    verifieSegment(s, largeur, hauteur, -1000000007, 3, 1000000009, 9);
    verifieSegment(s, largeur, hauteur, 7, INT_MIN, 2, INT_MAX);
}

TEST(SDL_ligne32, Surface24BitsRefusee)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 3);
    auto* octets = static_cast<Uint8*>(s->pixels);
    const std::size_t taille = static_cast<std::size_t>(s->pitch) * 8;
    std::memset(octets, 0x5A, taille);
    EXPECT_EQ(SDL_ligne32(s, 0, 0, 7, 7, couleurTrait), -1);
    EXPECT_EQ(SDL_ligne32(s, 3, 3, 3, 3, couleurTrait), -1);
    const std::vector<Uint8> attendus(taille, 0x5A);
    EXPECT_EQ(std::vector<Uint8>(octets, octets + taille), attendus);
    SDL_FreeSurface(s);
}
} // namespace
