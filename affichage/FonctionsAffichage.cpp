#include "FonctionsAffichage.h"

#include <algorithm> // std::max, std::min
#include <cstddef>   // std::ptrdiff_t
#include <cstdint>   // std::int64_t, std::uint64_t

namespace
{
// One walk along a segment, seen along its major axis (the axis of the larger extent) and its
// minor axis. Coordinates are 64-bit so that extents between any two int endpoints (up to
// 2^32 - 1) and the products below cannot overflow.
struct Marche
{
    std::int64_t debutMajeur;   // start point's coordinate along the major axis
    std::int64_t debutMineur;   // start point's coordinate along the minor axis
    int sensMajeur;             // +1 or -1: direction of the walk along the major axis
    std::int64_t majeur;        // extent along the major axis, in pixels
    std::int64_t mineur;        // extent along the minor axis (<= majeur), always walked forward
    std::int64_t limiteMajeur;  // surface size along the major axis
    std::int64_t limiteMineur;  // surface size along the minor axis
    std::ptrdiff_t uniteMajeur; // pointer move, in pixels, for one unit along the major axis
    std::ptrdiff_t uniteMineur; // pointer move, in pixels, for one unit along the minor axis
};

// Minor steps taken after i major steps: i * mineur / majeur rounded to the nearest integer,
// an exact half rounded down (toward the start point). i and mineur are below 2^32, so their
// product fits in 64 bits; the remainder is below 2^32, so twice it does too.
std::uint64_t comptePasMineurs(std::uint64_t i, std::uint64_t mineur, std::uint64_t majeur)
{
    if (majeur == 0)
        return 0;
    const std::uint64_t produit = i * mineur;
    const std::uint64_t reste = produit % majeur;
    return produit / majeur + (2 * reste > majeur ? 1 : 0);
}

// Smallest i in [0, majeur] after which at least `cible` minor steps have been taken, or
// majeur + 1 when there is none. The count of minor steps never decreases along the walk.
std::int64_t cherchePremierPas(std::uint64_t cible, std::uint64_t mineur, std::uint64_t majeur)
{
    std::uint64_t bas = 0;
    std::uint64_t haut = majeur + 1;
    while (bas < haut)
    {
        const std::uint64_t milieu = bas + (haut - bas) / 2;
        if (comptePasMineurs(milieu, mineur, majeur) >= cible)
            haut = milieu;
        else
            bas = milieu + 1;
    }
    return static_cast<std::int64_t>(bas);
}

// Narrows [premier, dernier], a range of steps of the walk, to the steps whose pixel lies
// inside the surface. The range comes out empty (premier > dernier) when none does.
void restreintAuxPasVisibles(const Marche& m, std::int64_t& premier, std::int64_t& dernier)
{
    // Major axis: the coordinate is debutMajeur + sensMajeur * i, linear in i.
    if (m.sensMajeur > 0)
    {
        premier = std::max(premier, -m.debutMajeur);
        dernier = std::min(dernier, m.limiteMajeur - 1 - m.debutMajeur);
    }
    else
    {
        premier = std::max(premier, m.debutMajeur - (m.limiteMajeur - 1));
        dernier = std::min(dernier, m.debutMajeur);
    }
    // Minor axis: the coordinate is debutMineur + (minor steps after i), non-decreasing in i.
    const auto mineur = static_cast<std::uint64_t>(m.mineur);
    const auto majeur = static_cast<std::uint64_t>(m.majeur);
    if (m.debutMineur < 0)
        premier =
            std::max(premier, cherchePremierPas(static_cast<std::uint64_t>(-m.debutMineur), mineur, majeur));
    const std::int64_t depassement = m.limiteMineur - m.debutMineur; // minor steps that leave the surface
    if (depassement <= 0)
        dernier = -1;
    else
        dernier =
            std::min(dernier, cherchePremierPas(static_cast<std::uint64_t>(depassement), mineur, majeur) - 1);
}

// Walks the steps premier to dernier of the segment, storing the colour at each pixel.
// The decision to step along the minor axis is the midpoint test 2 i mineur > seuil, where
// seuil starts at majeur and grows by 2 majeur at each minor step. Written as an error term
//   e(i) = 2 i mineur - seuil(i - 1)
//   e(i + 1) = e(i) + 2 mineur - (2 majeur if e(i) > 0)
// it gives the same pixels while staying below 2^35 in magnitude whatever the endpoints.
void parcourtMarche(Uint32* pixels, const Marche& m, std::int64_t premier, std::int64_t dernier,
                    Uint32 couleur)
{
    const std::uint64_t pasMineurs =
        comptePasMineurs(static_cast<std::uint64_t>(premier), static_cast<std::uint64_t>(m.mineur),
                         static_cast<std::uint64_t>(m.majeur));
    const std::int64_t colonneMajeur = m.debutMajeur + m.sensMajeur * premier;
    const std::int64_t colonneMineur = m.debutMineur + static_cast<std::int64_t>(pasMineurs);
    Uint32* p = pixels + colonneMajeur * m.uniteMajeur + colonneMineur * m.uniteMineur;

    // e(premier + 1) from premier * mineur = quotient * majeur + reste: the quotient cancels.
    std::int64_t erreur = 2 * m.mineur - m.majeur;
    if (m.majeur > 0)
    {
        const std::int64_t reste = static_cast<std::int64_t>(static_cast<std::uint64_t>(premier) *
                                                             static_cast<std::uint64_t>(m.mineur) %
                                                             static_cast<std::uint64_t>(m.majeur));
        const std::int64_t arrondiHaut = 2 * reste > m.majeur ? 1 : 0;
        erreur = 2 * reste + 2 * m.mineur - (2 * arrondiHaut + 1) * m.majeur;
    }
    const std::ptrdiff_t sautMajeur = m.sensMajeur * m.uniteMajeur;
    const std::ptrdiff_t sautMineur = m.uniteMineur;
    const std::int64_t deuxMajeur = 2 * m.majeur;
    const std::int64_t deuxMineur = 2 * m.mineur;

    *p = couleur;
    for (std::int64_t reste = dernier - premier; reste > 0; --reste)
    {
        p += sautMajeur;
        if (erreur > 0)
        {
            p += sautMineur;
            erreur -= deuxMajeur;
        }
        erreur += deuxMineur;
        *p = couleur;
    }
}
} // namespace

int SDL_ligne32(SDL_Surface* surface, int x1, int y1, int x2, int y2, Uint32 couleur)
{
    if (surface->format->BytesPerPixel != 4)
        return -1;
    const std::ptrdiff_t ligne = surface->pitch / 4; // row stride in pixels
    // A row holds at most `ligne` pixels, whatever width the surface claims.
    const std::int64_t largeur = std::min<std::int64_t>(surface->w, ligne);
    const std::int64_t hauteur = surface->h;
    if (surface->pixels == nullptr || largeur <= 0 || hauteur <= 0)
        return 0;

    const std::int64_t dx = x1 > x2 ? std::int64_t{x1} - x2 : std::int64_t{x2} - x1;
    const std::int64_t dy = y1 > y2 ? std::int64_t{y1} - y2 : std::int64_t{y2} - y1;
    Marche m;
    if (dx >= dy)
    {
        // x major: start at the upper endpoint, the second one when both share the row.
        const bool depuisPremier = y1 < y2;
        const int xDebut = depuisPremier ? x1 : x2;
        const int xFin = depuisPremier ? x2 : x1;
        m = {xDebut, depuisPremier ? y1 : y2, xDebut <= xFin ? 1 : -1, dx, dy, largeur, hauteur, 1, ligne};
    }
    else
    {
        // y major: start at the left endpoint, the second one when both share the column.
        const bool depuisPremier = x1 < x2;
        const int yDebut = depuisPremier ? y1 : y2;
        const int yFin = depuisPremier ? y2 : y1;
        m = {yDebut, depuisPremier ? x1 : x2, yDebut <= yFin ? 1 : -1, dy, dx, hauteur, largeur, ligne, 1};
    }

    // Endpoints off the surface: only the steps of the same walk that land inside are drawn,
    // so a segment looks the same whether or not a larger surface would have held all of it.
    std::int64_t premier = 0;
    std::int64_t dernier = m.majeur;
    restreintAuxPasVisibles(m, premier, dernier);
    if (premier <= dernier)
        parcourtMarche(static_cast<Uint32*>(surface->pixels), m, premier, dernier, couleur);
    return 0;
}

Uint32 valeurPixel(const SDL_Surface* surface, SDL_Color couleur)
{
    return SDL_MapRGB(surface->format, couleur.r, couleur.g, couleur.b);
}

void remplisZone32(SDL_Surface* surface, const SDL_Rect& zone, Uint32 couleur)
{
    const int x0 = std::max(0, static_cast<int>(zone.x));
    const int y0 = std::max(0, static_cast<int>(zone.y));
    const int x1 = std::min(surface->w, zone.x + zone.w);
    const int y1 = std::min(surface->h, zone.y + zone.h);
    for (int y = y0; y < y1; ++y)
    {
        Uint32* ligne = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        std::fill(ligne + x0, ligne + std::max(x0, x1), couleur);
    }
}
