#include "AffichageMesures.h"

#include "AffichageMasses.h"    // afficheFilAngles
#include "ExtensionAffichage.h" // the display's hooks, its guard, caption and wire geometry
#include "FonctionsAffichage.h" // SDL_ligne32
#include "PoliceMesures.h"      // the characters as the font draws them, and their colours

#include <SDL.h>
#include <algorithm> // std::max, std::min
#include <cstdio>    // std::fprintf, std::snprintf
#include <cstring>   // std::memcpy
#include <new>       // std::nothrow

namespace
{
// The characters the readout can show: printable ASCII, each rendered once at activation.
constexpr char premierCaractere = ' ';
constexpr char dernierCaractere = '~';
constexpr int nombreGlyphes = dernierCaractere - premierCaractere + 1;

constexpr SDLKey toucheMesures = SDLK_e;
constexpr SDLKey toucheTrace = SDLK_t;
constexpr char legendeSupplementaire[] = "   [E]->Energie  [T]->Trace";

// The box: its corner's distance from the window's, a one-pixel border, then the padding
// around the text (pixels).
constexpr int margePanneau = 6;
constexpr int bordPanneau = 1;
constexpr int interieurPanneau = 4;

constexpr SDL_Color couleurBord = {160, 160, 160, 0};
constexpr SDL_Color couleurTrace = {0, 0, 255, 0}; // the newest part; older parts fade to white

struct PointTrace
{
    int x; // window pixels
    int y;
    bool place; // false when the mass was beyond what a pixel coordinate can hold
};

// One character in the window's format, cut to its cell of avanceGlyphe x hauteurLigne pixels.
struct Glyphe
{
    const Uint32* pixels; // rows avanceGlyphe pixels apart, in pixelsGlyphes
    int largeur;          // pixels, at most avanceGlyphe
    int hauteur;          // pixels, at most hauteurLigne
};

bool actif = false;                       // activeAffichageMesures succeeded, arretAffichage not yet called
bool mesuresVisibles = false;             // toggled by toucheMesures
bool traceVisible = false;                // toggled by toucheTrace
Uint32* pixelsGlyphes = nullptr;          // every character's cell, allocated at activation
Glyphe glyphes[nombreGlyphes] = {};       // each character on the box's colour, in the window's format
int avanceGlyphe = 0;                     // pen advance from one character to the next, pixels
int hauteurLigne = 0;                     // from one line of text to the next, pixels
SDL_Rect panneau = {0, 0, 0, 0};          // the box, border included
char legende[160] = "";                   // the window's caption with the extra keys
const double* derniersAngles = nullptr;   // the last frame's angles, lent by the caller
TexteMesures texte = {};                  // the last frame's readout
PointTrace trace[longueurTrace] = {};     // ring of the last mass's positions, one per frame
int debutTrace = 0;                       // index of the oldest point
int nombrePointsTrace = 0;                // points held, up to longueurTrace

Uint32 mappe(const SDL_Surface* ecran, SDL_Color c)
{
    return SDL_MapRGB(ecran->format, c.r, c.g, c.b);
}

// Fills the part of `zone` that lies inside the surface.
void remplisZone(SDL_Surface* ecran, const SDL_Rect& zone, Uint32 couleur)
{
    const int x0 = std::max(0, static_cast<int>(zone.x));
    const int y0 = std::max(0, static_cast<int>(zone.y));
    const int x1 = std::min(ecran->w, zone.x + zone.w);
    const int y1 = std::min(ecran->h, zone.y + zone.h);
    for (int y = y0; y < y1; ++y)
    {
        Uint32* ligne = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ecran->pixels) + y * ecran->pitch);
        std::fill(ligne + x0, ligne + std::max(x0, x1), couleur);
    }
}

// Copies a glyph's pixels to (x, y), cut to `limite` (which lies inside the surface). The
// glyph is in the surface's format: a plain copy, row by row.
void copieGlyphe(SDL_Surface* ecran, const Glyphe& glyphe, int x, int y, const SDL_Rect& limite)
{
    const int x0 = std::max(x, static_cast<int>(limite.x));
    const int x1 = std::min(x + glyphe.largeur, limite.x + limite.w);
    const int y0 = std::max(y, static_cast<int>(limite.y));
    const int y1 = std::min(y + glyphe.hauteur, limite.y + limite.h);
    if (x0 >= x1)
        return;
    const auto taille = static_cast<std::size_t>(x1 - x0) * sizeof(Uint32);
    for (int ligne = y0; ligne < y1; ++ligne)
    {
        const Uint32* source = glyphe.pixels + (ligne - y) * avanceGlyphe;
        Uint8* cible = static_cast<Uint8*>(ecran->pixels) + ligne * ecran->pitch;
        std::memcpy(cible + x0 * 4, source + (x0 - x), taille);
    }
}

// The box: border, background, then the lines of the last frame's readout.
void dessinePanneau(SDL_Surface* ecran)
{
    if (!mesuresVisibles || ecran->format->BytesPerPixel != 4)
        return;
    remplisZone(ecran, panneau, mappe(ecran, couleurBord));
    SDL_Rect fond = panneau;
    fond.x = static_cast<Sint16>(fond.x + bordPanneau);
    fond.y = static_cast<Sint16>(fond.y + bordPanneau);
    fond.w = static_cast<Uint16>(fond.w - 2 * bordPanneau);
    fond.h = static_cast<Uint16>(fond.h - 2 * bordPanneau);
    remplisZone(ecran, fond, mappe(ecran, couleurFondMesures));
    // The text stays inside the background and the surface.
    SDL_Rect limite = fond;
    limite.w = static_cast<Uint16>(std::max(0, std::min(fond.x + fond.w, ecran->w) - fond.x));
    limite.h = static_cast<Uint16>(std::max(0, std::min(fond.y + fond.h, ecran->h) - fond.y));
    const int gauche = fond.x + interieurPanneau;
    for (int i = 0; i < lignesMesures; ++i)
    {
        const int haut = fond.y + interieurPanneau + i * hauteurLigne;
        int x = gauche;
        for (const char* c = texte.lignes[i]; *c != '\0'; ++c, x += avanceGlyphe)
            if (*c >= premierCaractere && *c <= dernierCaractere)
                copieGlyphe(ecran, glyphes[*c - premierCaractere], x, haut, limite);
    }
}

// Colour of the trail's part `age` frames old: the trail's colour at age 0, a linear fade that
// would reach white at age longueurTrace.
Uint32 couleurSelonAge(const SDL_Surface* ecran, int age)
{
    const int poids = longueurTrace - age;
    const auto fond = [poids](Uint8 canal) {
        return static_cast<Uint8>(255 - (255 - canal) * poids / longueurTrace);
    };
    return SDL_MapRGB(ecran->format, fond(couleurTrace.r), fond(couleurTrace.g), fond(couleurTrace.b));
}

// The trail, oldest part first, so that the newer parts lie on top where the path crosses itself.
void dessineTrace(SDL_Surface* ecran)
{
    if (!traceVisible)
        return;
    for (int i = 1; i < nombrePointsTrace; ++i)
    {
        const PointTrace& a = trace[(debutTrace + i - 1) % longueurTrace];
        const PointTrace& b = trace[(debutTrace + i) % longueurTrace];
        if (!a.place || !b.place)
            continue;
        if (SDL_ligne32(ecran, a.x, a.y, b.x, b.y, couleurSelonAge(ecran, nombrePointsTrace - 1 - i)) != 0)
            return; // not 32-bit: the wire's drawing reports it
    }
}

void ajoutePointTrace(const double* angles)
{
    PointTrace point = {0, 0, false};
    point.place = placeDerniereMasse(angles, &point.x, &point.y);
    if (nombrePointsTrace < longueurTrace)
        trace[(debutTrace + nombrePointsTrace++) % longueurTrace] = point;
    else
    {
        trace[debutTrace] = point;
        debutTrace = (debutTrace + 1) % longueurTrace;
    }
}

void effaceTrace()
{
    debutTrace = 0;
    nombrePointsTrace = 0;
}

// In a pause the window shows the last frame until the next key: redraw it at once.
bool basculeSelonTouche(SDLKey touche, bool enPause)
{
    if (touche == toucheMesures)
        mesuresVisibles = !mesuresVisibles;
    else if (touche == toucheTrace)
        traceVisible = !traceVisible;
    else
        return false;
    if (enPause && derniersAngles != nullptr)
        afficheFilAngles(derniersAngles);
    return true;
}

void libereGlyphes()
{
    delete[] pixelsGlyphes;
    pixelsGlyphes = nullptr;
    for (Glyphe& glyphe : glyphes)
        glyphe = Glyphe{nullptr, 0, 0};
}

void desactive()
{
    libereGlyphes();
    actif = false;
    mesuresVisibles = false;
    traceVisible = false;
    derniersAngles = nullptr;
    effaceTrace();
}

constexpr ExtensionAffichage crochets = {dessineTrace, dessinePanneau, basculeSelonTouche, effaceTrace,
                                         desactive};

// Puts a character as the font draws it into its cell, in the window's format: each palette
// entry mapped once, as SDL's conversion of a surface to the display's format maps it (an index
// past the palette's end shows the box's colour).
void convertisGlyphe(const SDL_PixelFormat* format, const GlyphePolice& rendu, Glyphe* glyphe,
                     Uint32* cellule)
{
    Uint32 couleurs[256];
    std::fill_n(couleurs, 256,
                SDL_MapRGB(format, couleurFondMesures.r, couleurFondMesures.g, couleurFondMesures.b));
    for (int i = 0; i < std::min(rendu.nombreCouleurs, 256); ++i)
        couleurs[i] = SDL_MapRGB(format, rendu.palette[i].r, rendu.palette[i].g, rendu.palette[i].b);
    glyphe->pixels = cellule;
    glyphe->largeur = std::min(rendu.largeur, avanceGlyphe);
    glyphe->hauteur = std::min(rendu.hauteur, hauteurLigne);
    for (int y = 0; y < glyphe->hauteur; ++y)
        for (int x = 0; x < glyphe->largeur; ++x)
            cellule[y * avanceGlyphe + x] = couleurs[rendu.indices[y * rendu.pas + x]];
}

// Converts every character once, in the window's format. False after the font's or SDL's error.
bool rendsGlyphes(const SDL_PixelFormat* format)
{
    if (!lisMetriquesPolice(&avanceGlyphe, &hauteurLigne))
        return false;
    if (avanceGlyphe <= 0 || hauteurLigne <= 0)
    {
        SDL_SetError("la police n'a pas de chasse ou de hauteur de ligne");
        return false;
    }
    // The drawing copies their pixels as they are into the locked window.
    if (format->BytesPerPixel != 4)
    {
        SDL_SetError("la fenetre n'est pas en 32 bits");
        return false;
    }
    const int tailleCellule = avanceGlyphe * hauteurLigne;
    pixelsGlyphes = new (std::nothrow) Uint32[static_cast<std::size_t>(nombreGlyphes * tailleCellule)];
    if (pixelsGlyphes == nullptr)
    {
        SDL_SetError("pas assez de memoire pour les caracteres");
        return false;
    }
    for (int i = 0; i < nombreGlyphes; ++i)
    {
        GlyphePolice rendu{};
        if (!lisGlyphePolice(static_cast<char>(premierCaractere + i), &rendu))
            return false;
        convertisGlyphe(format, rendu, &glyphes[i], pixelsGlyphes + i * tailleCellule);
    }
    return true;
}

// Opens the font, converts the characters and closes it again: nothing of the font is needed
// afterwards. False, with the font's reason in SDL's error string, when any of it fails.
bool chargePolice(const SDL_PixelFormat* format)
{
    if (!ouvrePoliceMesures())
        return false;
    const bool charge = rendsGlyphes(format);
    fermePoliceMesures();
    if (!charge)
        libereGlyphes();
    return charge;
}

void placePanneau()
{
    const int cadre = 2 * (bordPanneau + interieurPanneau);
    panneau.x = margePanneau;
    panneau.y = margePanneau;
    panneau.w = static_cast<Uint16>(cadre + colonnesMesures * avanceGlyphe);
    panneau.h = static_cast<Uint16>(cadre + lignesMesures * hauteurLigne);
}
} // namespace

void formateMesures(const MesuresChaine* mesures, TexteMesures* sortie)
{
    constexpr auto taille = sizeof sortie->lignes[0];
    // Seconds with 3 decimals, or in exponent form when that would not fit (after years).
    if (std::snprintf(sortie->lignes[0], taille, "t     = % .3f s", mesures->temps) >=
        static_cast<int>(taille))
        std::snprintf(sortie->lignes[0], taille, "t     = % .3e s", mesures->temps);
    std::snprintf(sortie->lignes[1], taille, "Ec    = % .6e", mesures->cinetique);
    std::snprintf(sortie->lignes[2], taille, "Ep    = % .6e", mesures->potentielle);
    std::snprintf(sortie->lignes[3], taille, "E     = % .6e", mesures->totale);
    std::snprintf(sortie->lignes[4], taille, "dE/Eg = % .2e", mesures->ecartRelatif);
}

int activeAffichageMesures()
{
    if (!verifieAffichageOuvert())
        return -1;
    if (actif)
        return 0;
    if (!chargePolice(SDL_GetVideoSurface()->format))
    {
        std::fprintf(stderr, "Impossible de charger la police des mesures %s: %s\n", nomPoliceMesures(),
                     SDL_GetError());
        return -1;
    }
    placePanneau();
    std::snprintf(legende, sizeof legende, "%s%s", lisLegendeFenetre(), legendeSupplementaire);
    SDL_WM_SetCaption(legende, nullptr);
    installeExtensionAffichage(&crochets);
    actif = true;
    return 0;
}

int afficheFilAnglesMesures(const double* angles, const MesuresChaine* mesures)
{
    // Inactive, nothing is kept: an activation starts from a clean state.
    if (!actif)
        return afficheFilAngles(angles);
    derniersAngles = angles;
    formateMesures(mesures, &texte);
    ajoutePointTrace(angles);
    return afficheFilAngles(angles);
}

void montreMesures(bool avecMesures, bool avecTrace)
{
    if (!actif)
        return;
    mesuresVisibles = avecMesures;
    traceVisible = avecTrace;
}
