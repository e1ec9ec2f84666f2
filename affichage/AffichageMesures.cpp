#include "AffichageMesures.h"

#include "AffichageMasses.h"    // afficheFilAngles
#include "ExtensionAffichage.h" // the display's hooks, its guard, caption and wire geometry
#include "Fenetre.h"            // laisseVenirSouris
#include "FonctionsAffichage.h" // SDL_ligne32, valeurPixel, remplisZone32
#include "GrapheEnergie.h"      // the energy plot: its history, its layout and its drawing
#include "PoliceMesures.h"      // the characters as the font draws them, and their colours

#include <SDL.h>
#include <algorithm> // std::clamp, std::max, std::min
#include <cmath>     // std::lround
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
constexpr char legendeSouris[] = "  [Souris]->Saisir une masse";
constexpr SDLKey toucheGraphe = SDLK_g;
constexpr char legendeGraphe[] = "  [G]->Graphe";

// Frames the plot's history holds before thinning: after a thinning half of them, still more than
// the plot's columns.
constexpr int pointsGraphe = 1024;

// The box: its corner's distance from the window's, a one-pixel border, then the padding
// around the text (pixels).
constexpr int margePanneau = 6;
constexpr int bordPanneau = 1;
constexpr int interieurPanneau = 4;

constexpr SDL_Color couleurBord = {160, 160, 160, 0};
constexpr SDL_Color couleurTrace = {0, 0, 255, 0}; // the newest part; older parts fade to white

// A line of the readout per chain when there are several: the name in this many columns, then
// the relative change in at most 10 ("-1.23e+308") after a space.
constexpr int colonnesNomFil = colonnesMesures - 11;

// The chains' colours for comparing integrators: dark enough to read on the white background
// (contrast with white of 3:1 at least, as WCAG 2.1 asks of graphics), at least 100 apart from
// each other in RGB; the palette cycles beyond its end.
constexpr SDL_Color paletteComparee[] = {
    {0, 0, 0, 0},      // black: the first chain is the wire
    {230, 80, 0, 0},   // red-orange
    {0, 80, 230, 0},   // blue
    {0, 150, 30, 0},   // green
    {150, 30, 190, 0}, // purple
    {130, 100, 20, 0}, // ochre
    {0, 160, 170, 0},  // teal
    {220, 0, 120, 0},  // magenta
};
constexpr int taillePaletteComparee = static_cast<int>(sizeof paletteComparee / sizeof paletteComparee[0]);

// The ramp of a spread of initial conditions: black, then blue halfway, then red at the last chain.
constexpr SDL_Color rampeEtalee[] = {{0, 0, 0, 0}, {0, 70, 230, 0}, {225, 25, 0, 0}};

struct PointTrace
{
    int x; // window pixels
    int y;
    bool place; // false when the mass was beyond what a pixel coordinate can hold
};

// One character in the window's format, cut to its cell of avanceGlyphe x hauteurLigne pixels.
struct Glyphe
{
    const Uint32* pixels;    // rows avanceGlyphe pixels apart, in pixelsGlyphes
    const Uint8* couverture; // the same cell in ink coverage, 0 (box) to 255 (text), in couverturesGlyphes
    int largeur;             // pixels, at most avanceGlyphe
    int hauteur;             // pixels, at most hauteurLigne
};

// One chain of a frame of several, as the hooks draw it (again in a pause).
struct FilGarde
{
    const double* angles; // lent by the caller
    SDL_Color couleur;    // ignored for the first chain, which is the wire
    bool arrete;          // marked by a cross
};

bool actif = false;                     // activeAffichageMesures succeeded, arretAffichage not yet called
bool mesuresVisibles = false;           // toggled by toucheMesures
bool traceVisible = false;              // toggled by toucheTrace
Uint32* pixelsGlyphes = nullptr;        // every character's cell, allocated at activation
Uint8* couverturesGlyphes = nullptr;    // every character's coverage, allocated with pixelsGlyphes
Glyphe glyphes[nombreGlyphes] = {};     // each character on the box's colour, in the window's format
int avanceGlyphe = 0;                   // pen advance from one character to the next, pixels
int hauteurLigne = 0;                   // from one line of text to the next, pixels
SDL_Rect panneau = {0, 0, 0, 0};        // the box, border included
char legende[192] = "";                 // the window's caption with the extra keys
void (*gestionSouris)(const SDL_Event*, bool) = nullptr; // installeSouris's, or none
const double* derniersAngles = nullptr; // the last frame's angles, lent by the caller
TexteMesures texte = {{}, lignesMesures}; // the last frame's readout
PointTrace trace[longueurTrace] = {};   // ring of the last mass's positions, one per frame
int debutTrace = 0;                     // index of the oldest point
int nombrePointsTrace = 0;              // points held, up to longueurTrace
FilGarde filsGardes[chainesAfficheesMax] = {}; // the last frame's chains when it had several
int nombreFilsGardes = 0;                      // how many; 0 for a frame of one chain
int lignesFilsMax = 0;                         // the chains' readout lines that fit in the window
char lignesFils[chainesAfficheesMax][colonnesMesures + 1] = {}; // one per chain, under `texte`
SDL_Color couleursLignesFils[chainesAfficheesMax] = {};         // each line's text colour
int nombreLignesFils = 0; // lines of lignesFils shown: 0 for a frame of one chain
bool sourisInstallee = false;                // installeSouris took a handler
bool grapheActif = false;                    // activeGraphe succeeded: the key G is the plot's
bool grapheVisible = false;                  // toggled by toucheGraphe: the window is widened for it
int chainesGraphe = 0;                       // the chains the plot follows, as activeGraphe was told
HistoriqueEnergie historique;                // their measures, allocated by activeGraphe
SDL_Color couleursGraphe[chainesAfficheesMax] = {}; // each chain's trace
char nomsGraphe[chainesAfficheesMax][colonnesNomFil + 1] = {}; // each chain's name, as the readout cuts it
const char* titresGraphe[chainesAfficheesMax] = {};             // nomsGraphe, as the plot takes them
SDL_Rect zoneGraphe = {0, 0, 0, 0};          // the plot's area in the window, where its labels may go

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

// copieGlyphe in another ink: `teintes` maps each coverage to a blend of the box's colour and the
// ink's, as the font would have shaded the character in that ink.
void teinteGlyphe(SDL_Surface* ecran, const Glyphe& glyphe, int x, int y, const SDL_Rect& limite,
                  const Uint32 (&teintes)[256])
{
    const int x0 = std::max(x, static_cast<int>(limite.x));
    const int x1 = std::min(x + glyphe.largeur, limite.x + limite.w);
    const int y0 = std::max(y, static_cast<int>(limite.y));
    const int y1 = std::min(y + glyphe.hauteur, limite.y + limite.h);
    for (int ligne = y0; ligne < y1; ++ligne)
    {
        const Uint8* source = glyphe.couverture + (ligne - y) * avanceGlyphe;
        auto* cible = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ecran->pixels) + ligne * ecran->pitch);
        for (int colonne = x0; colonne < x1; ++colonne)
            cible[colonne] = teintes[source[colonne - x]];
    }
}

// The 256 blends from the box's colour (coverage 0) to `encre` (255), rounded to the nearest.
void prepareTeintes(const SDL_Surface* ecran, SDL_Color encre, Uint32 (&teintes)[256])
{
    const auto melange = [](Uint8 fond, Uint8 couleur, int couverture) {
        return static_cast<Uint8>((fond * (255 - couverture) + couleur * couverture + 127) / 255);
    };
    for (int c = 0; c < 256; ++c)
        teintes[c] =
            SDL_MapRGB(ecran->format, melange(couleurFondMesures.r, encre.r, c),
                       melange(couleurFondMesures.g, encre.g, c), melange(couleurFondMesures.b, encre.b, c));
}

// One line of text with its top at `haut`, in the font's own ink, or in the ink of `teintes`.
void ecrisLigne(SDL_Surface* ecran, const char* ligne, int gauche, int haut, const SDL_Rect& limite,
                const Uint32 (*teintes)[256])
{
    int x = gauche;
    for (const char* c = ligne; *c != '\0'; ++c, x += avanceGlyphe)
    {
        if (*c < premierCaractere || *c > dernierCaractere)
            continue;
        const Glyphe& glyphe = glyphes[*c - premierCaractere];
        if (teintes == nullptr)
            copieGlyphe(ecran, glyphe, x, haut, limite);
        else
            teinteGlyphe(ecran, glyphe, x, haut, limite, *teintes);
    }
}

// The box holds the readout's lines and, for several chains, one more line per chain.
void placePanneau()
{
    const int cadre = 2 * (bordPanneau + interieurPanneau);
    panneau.x = margePanneau;
    panneau.y = margePanneau;
    panneau.w = static_cast<Uint16>(cadre + colonnesMesures * avanceGlyphe);
    panneau.h = static_cast<Uint16>(cadre + (texte.nombre + nombreLignesFils) * hauteurLigne);
}

// The box: border, background, then the lines of the last frame's readout.
void dessinePanneau(SDL_Surface* ecran)
{
    if (!mesuresVisibles || ecran->format->BytesPerPixel != 4)
        return;
    placePanneau();
    remplisZone32(ecran, panneau, valeurPixel(ecran, couleurBord));
    SDL_Rect fond = panneau;
    fond.x = static_cast<Sint16>(fond.x + bordPanneau);
    fond.y = static_cast<Sint16>(fond.y + bordPanneau);
    fond.w = static_cast<Uint16>(fond.w - 2 * bordPanneau);
    fond.h = static_cast<Uint16>(fond.h - 2 * bordPanneau);
    remplisZone32(ecran, fond, valeurPixel(ecran, couleurFondMesures));
    // The text stays inside the background and the surface.
    SDL_Rect limite = fond;
    limite.w = static_cast<Uint16>(std::max(0, std::min(fond.x + fond.w, ecran->w) - fond.x));
    limite.h = static_cast<Uint16>(std::max(0, std::min(fond.y + fond.h, ecran->h) - fond.y));
    const int gauche = fond.x + interieurPanneau;
    const int haut = fond.y + interieurPanneau;
    for (int i = 0; i < texte.nombre; ++i)
        ecrisLigne(ecran, texte.lignes[i], gauche, haut + i * hauteurLigne, limite, nullptr);
    Uint32 teintes[256];
    for (int i = 0; i < nombreLignesFils; ++i)
    {
        prepareTeintes(ecran, couleursLignesFils[i], teintes);
        ecrisLigne(ecran, lignesFils[i], gauche, haut + (texte.nombre + i) * hauteurLigne, limite, &teintes);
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

// A stopped chain's mark: two diagonal strokes crossing at its last mass.
void marqueArret(SDL_Surface* ecran, const double* angles, Uint32 couleur)
{
    int x = 0;
    int y = 0;
    if (!placeDerniereMasse(angles, &x, &y))
        return;
    // A mark this far off could not show, and its ends could overflow.
    if (x < -brasCroixArret || x > ecran->w + brasCroixArret || y < -brasCroixArret ||
        y > ecran->h + brasCroixArret)
        return;
    SDL_ligne32(ecran, x - brasCroixArret, y - brasCroixArret, x + brasCroixArret, y + brasCroixArret,
                couleur);
    SDL_ligne32(ecran, x - brasCroixArret, y + brasCroixArret, x + brasCroixArret, y - brasCroixArret,
                couleur);
}

// Over the wire: the other chains in their colours, then the marks of those that stopped, so
// that no chain hides a mark.
void dessineAutresFils(SDL_Surface* ecran)
{
    if (ecran->format->BytesPerPixel != 4)
        return;
    for (int i = 1; i < nombreFilsGardes; ++i)
        traceFilAngles(filsGardes[i].angles, valeurPixel(ecran, filsGardes[i].couleur));
    for (int i = 0; i < nombreFilsGardes; ++i)
        if (filsGardes[i].arrete)
            marqueArret(ecran, filsGardes[i].angles,
                        i == 0 ? lisCouleurFil() : valeurPixel(ecran, filsGardes[i].couleur));
}

// The plot's labels in the readout's characters, on the readout's box colour.
void ecrisDansGraphe(SDL_Surface* ecran, const char* ligne, int x, int y, SDL_Color encre)
{
    if (encre.r == couleurTexteMesures.r && encre.g == couleurTexteMesures.g && encre.b == couleurTexteMesures.b)
    {
        ecrisLigne(ecran, ligne, x, y, zoneGraphe, nullptr);
        return;
    }
    Uint32 teintes[256];
    prepareTeintes(ecran, encre, teintes);
    ecrisLigne(ecran, ligne, x, y, zoneGraphe, &teintes);
}

// The plot, last, in the columns the window gained for it: whatever of the frame spilled past the
// chain's own area is covered, so that this area is pixel for pixel the frame without the plot.
void dessineGraphePresent(SDL_Surface* ecran)
{
    if (!grapheVisible || ecran->format->BytesPerPixel != 4 || ecran->w < largeurGraphe)
        return;
    const int gauche = ecran->w - largeurGraphe;
    zoneGraphe = SDL_Rect{static_cast<Sint16>(gauche), 0, static_cast<Uint16>(largeurGraphe),
                          static_cast<Uint16>(ecran->h)};
    const PoliceGraphe police = {avanceGlyphe, hauteurLigne, ecrisDansGraphe};
    dessineGraphe(ecran, gauche, &historique, couleursGraphe, titresGraphe, chainesGraphe, police);
}

void dessineSurLeFil(SDL_Surface* ecran)
{
    dessineAutresFils(ecran);
    dessinePanneau(ecran);
    dessineGraphePresent(ecran);
}

// The frame's measures into the plot's history: one chain's relative change and energies, or each
// chain's relative change. Frames of another number of chains than the plot follows are left out.
void notePourGraphe(const MesuresChaine* mesures, const FilAffiche* fils, int nombre)
{
    if (!grapheActif || nombre != chainesGraphe)
        return;
    double valeurs[chainesAfficheesMax + 3];
    if (nombre == 1)
    {
        valeurs[0] = mesures->ecartRelatif;
        valeurs[1] = mesures->cinetique;
        valeurs[2] = mesures->potentielle;
        valeurs[3] = mesures->totale;
        couleursGraphe[0] = couleurTexteMesures;
        ajouteAuHistorique(&historique, mesures->temps, valeurs);
        return;
    }
    for (int i = 0; i < nombre; ++i)
    {
        valeurs[i] = fils[i].mesures.ecartRelatif;
        couleursGraphe[i] = i == 0 ? couleurTexteMesures : fils[i].couleur;
        std::snprintf(nomsGraphe[i], sizeof nomsGraphe[i], "%s", fils[i].nom != nullptr ? fils[i].nom : "");
        titresGraphe[i] = nomsGraphe[i];
    }
    ajouteAuHistorique(&historique, mesures->temps, valeurs);
}

// The window widened for the plot, or back to the chain's own; false when it could not be set.
bool montreGraphe(bool visible)
{
    if (elargitFenetre(visible ? largeurGraphe : 0) != 0)
        return false;
    grapheVisible = visible;
    return true;
}

void gardeFils(const FilAffiche* fils, int nombre)
{
    for (int i = 0; i < nombre; ++i)
        filsGardes[i] = FilGarde{fils[i].angles, fils[i].couleur, fils[i].arrete};
    nombreFilsGardes = nombre;
}

// The readout's line of each chain that fits: the first chain's in the readout's ink, the others
// in their own.
void formateLignesFils(const FilAffiche* fils, int nombre)
{
    // The hand's line takes the room of one chain's.
    nombreLignesFils = std::max(0, std::min(nombre, lignesFilsMax - (texte.nombre - lignesMesures)));
    for (int i = 0; i < nombreLignesFils; ++i)
    {
        std::snprintf(lignesFils[i], sizeof lignesFils[i], "%-*.*s % .2e", colonnesNomFil, colonnesNomFil,
                      fils[i].nom != nullptr ? fils[i].nom : "", fils[i].mesures.ecartRelatif);
        couleursLignesFils[i] = i == 0 ? couleurTexteMesures : fils[i].couleur;
    }
}

// In a pause the window shows the last frame until the next key: redraw it at once.
bool basculeSelonTouche(SDLKey touche, bool enPause)
{
    if (touche == toucheMesures)
        mesuresVisibles = !mesuresVisibles;
    else if (touche == toucheTrace)
        traceVisible = !traceVisible;
    else if (touche == toucheGraphe && grapheActif)
        montreGraphe(!grapheVisible);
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
    delete[] couverturesGlyphes;
    couverturesGlyphes = nullptr;
    for (Glyphe& glyphe : glyphes)
        glyphe = Glyphe{nullptr, nullptr, 0, 0};
}

void desactive()
{
    libereGlyphes();
    actif = false;
    mesuresVisibles = false;
    traceVisible = false;
    derniersAngles = nullptr;
    effaceTrace();
    nombreFilsGardes = 0;
    nombreLignesFils = 0;
    gestionSouris = nullptr;
    sourisInstallee = false;
    libereHistorique(&historique);
    grapheActif = false;
    grapheVisible = false;
    chainesGraphe = 0;
}

// A new run: the trail and the plot start again.
void reinitialiseExtras()
{
    effaceTrace();
    videHistorique(&historique);
}

void transmetSouris(const SDL_Event* evenement, bool enPause)
{
    if (gestionSouris != nullptr)
        gestionSouris(evenement, enPause);
}

constexpr ExtensionAffichage crochets = {dessineTrace, dessineSurLeFil, basculeSelonTouche, reinitialiseExtras,
                                         desactive,    transmetSouris};

// Without the activation, only for the time of a frame of several chains: the other chains, and
// nothing else of the extras.
void ignoreImage(SDL_Surface*)
{
}
bool ignoreTouche(SDLKey, bool)
{
    return false;
}
void ignoreEvenement()
{
}
void ignoreSouris(const SDL_Event*, bool)
{
}
constexpr ExtensionAffichage crochetsFilsSeuls = {ignoreImage,     dessineAutresFils, ignoreTouche,
                                                  ignoreEvenement, ignoreEvenement,   ignoreSouris};

// How much of the text's ink a shade of the font holds, 0 (the box's colour) to 255 (the
// text's): its projection on the line from the box's colour to the text's, rounded and bounded.
Uint8 mesureCouverture(SDL_Color teinte)
{
    const int dr = couleurTexteMesures.r - couleurFondMesures.r;
    const int dg = couleurTexteMesures.g - couleurFondMesures.g;
    const int db = couleurTexteMesures.b - couleurFondMesures.b;
    const int produit = (teinte.r - couleurFondMesures.r) * dr + (teinte.g - couleurFondMesures.g) * dg +
                        (teinte.b - couleurFondMesures.b) * db;
    const long couverture = std::lround(255.0 * produit / (dr * dr + dg * dg + db * db));
    return static_cast<Uint8>(std::clamp(couverture, 0L, 255L));
}

// Puts a character as the font draws it into its cell, in the window's format: each palette
// entry mapped once, as SDL's conversion of a surface to the display's format maps it (an index
// past the palette's end shows the box's colour). Its coverage goes into its cell of `couverture`.
void convertisGlyphe(const SDL_PixelFormat* format, const GlyphePolice& rendu, Glyphe* glyphe,
                     Uint32* cellule, Uint8* couverture)
{
    Uint32 couleurs[256];
    Uint8 couvertures[256] = {};
    std::fill_n(couleurs, 256,
                SDL_MapRGB(format, couleurFondMesures.r, couleurFondMesures.g, couleurFondMesures.b));
    for (int i = 0; i < std::min(rendu.nombreCouleurs, 256); ++i)
    {
        couleurs[i] = SDL_MapRGB(format, rendu.palette[i].r, rendu.palette[i].g, rendu.palette[i].b);
        couvertures[i] = mesureCouverture(rendu.palette[i]);
    }
    glyphe->pixels = cellule;
    glyphe->couverture = couverture;
    glyphe->largeur = std::min(rendu.largeur, avanceGlyphe);
    glyphe->hauteur = std::min(rendu.hauteur, hauteurLigne);
    for (int y = 0; y < glyphe->hauteur; ++y)
        for (int x = 0; x < glyphe->largeur; ++x)
        {
            const Uint8 indice = rendu.indices[y * rendu.pas + x];
            cellule[y * avanceGlyphe + x] = couleurs[indice];
            couverture[y * avanceGlyphe + x] = couvertures[indice];
        }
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
    const auto taille = static_cast<std::size_t>(nombreGlyphes * tailleCellule);
    pixelsGlyphes = new (std::nothrow) Uint32[taille];
    couverturesGlyphes = new (std::nothrow) Uint8[taille];
    if (pixelsGlyphes == nullptr || couverturesGlyphes == nullptr)
    {
        SDL_SetError("pas assez de memoire pour les caracteres");
        return false;
    }
    for (int i = 0; i < nombreGlyphes; ++i)
    {
        GlyphePolice rendu{};
        if (!lisGlyphePolice(static_cast<char>(premierCaractere + i), &rendu))
            return false;
        convertisGlyphe(format, rendu, &glyphes[i], pixelsGlyphes + i * tailleCellule,
                        couverturesGlyphes + i * tailleCellule);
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

// The caption: the eight programs', the extra keys, then what fil added: its mouse, its plot.
void composeLegende()
{
    std::snprintf(legende, sizeof legende, "%s%s%s%s", lisLegendeFenetre(), legendeSupplementaire,
                  sourisInstallee ? legendeSouris : "", grapheActif ? legendeGraphe : "");
    SDL_WM_SetCaption(legende, nullptr);
}

// The chains' lines the window has room for under the readout's, with the box's margin below too.
int compteLignesFilsPossibles(int hauteurFenetre)
{
    const int cadre = 2 * (bordPanneau + interieurPanneau);
    const int lignes = (hauteurFenetre - 2 * margePanneau - cadre) / hauteurLigne - lignesMesures;
    return std::clamp(lignes, 0, chainesAfficheesMax);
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
    sortie->nombre = lignesMesures;
    if (mesures->avecTravail)
        std::snprintf(sortie->lignes[sortie->nombre++], taille, "W     = % .6e", mesures->travail);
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
    lignesFilsMax = compteLignesFilsPossibles(SDL_GetVideoSurface()->h);
    composeLegende();
    installeExtensionAffichage(&crochets);
    actif = true;
    return 0;
}

void installeSouris(void (*gere)(const SDL_Event* evenement, bool enPause))
{
    if (!actif || gere == nullptr)
        return;
    gestionSouris = gere;
    sourisInstallee = true;
    laisseVenirSouris();
    composeLegende();
}

int activeGraphe(int nombreChaines)
{
    if (!actif)
    {
        std::fprintf(stderr, "Impossible d'activer le graphe: les mesures ne sont pas actives\n");
        return -1;
    }
    if (nombreChaines < 1 || nombreChaines > chainesAfficheesMax)
    {
        std::fprintf(stderr, "Impossible d'activer le graphe de %d fils: de 1 a %d\n", nombreChaines,
                     chainesAfficheesMax);
        return -1;
    }
    if (grapheActif)
        return 0;
    // One chain: its relative change and its three energies; several: each one's relative change.
    if (!prepareHistorique(&historique, pointsGraphe, nombreChaines == 1 ? 4 : nombreChaines))
    {
        std::fprintf(stderr, "Impossible d'activer le graphe: pas assez de memoire\n");
        return -1;
    }
    chainesGraphe = nombreChaines;
    grapheActif = true;
    composeLegende();
    return 0;
}

int afficheFilAnglesMesures(const double* angles, const MesuresChaine* mesures)
{
    // Inactive, nothing is kept: an activation starts from a clean state.
    if (!actif)
        return afficheFilAngles(angles);
    derniersAngles = angles;
    formateMesures(mesures, &texte);
    nombreFilsGardes = 0;
    nombreLignesFils = 0;
    ajoutePointTrace(angles);
    notePourGraphe(mesures, nullptr, 1);
    return afficheFilAngles(angles);
}

int afficheFilsMesures(const FilAffiche* fils, int nombre)
{
    if (fils == nullptr || nombre < 1 || nombre > chainesAfficheesMax)
    {
        std::fprintf(stderr, "Impossible d'afficher %d fils: de 1 a %d\n", nombre, chainesAfficheesMax);
        return -1;
    }
    if (nombre == 1)
        return afficheFilAnglesMesures(fils[0].angles, &fils[0].mesures);
    gardeFils(fils, nombre);
    if (!actif)
    {
        // Nothing is kept either: the hooks stay in place for this frame only.
        installeExtensionAffichage(&crochetsFilsSeuls);
        const int resultat = afficheFilAngles(fils[0].angles);
        installeExtensionAffichage(nullptr);
        nombreFilsGardes = 0;
        return resultat;
    }
    derniersAngles = fils[0].angles;
    formateMesures(&fils[0].mesures, &texte);
    formateLignesFils(fils, nombre);
    ajoutePointTrace(fils[0].angles);
    notePourGraphe(&fils[0].mesures, fils, nombre);
    return afficheFilAngles(fils[0].angles);
}

SDL_Color couleurComparee(int rang)
{
    return paletteComparee[(rang % taillePaletteComparee + taillePaletteComparee) % taillePaletteComparee];
}

SDL_Color couleurEtalee(int rang, int nombre)
{
    if (nombre < 2)
        return rampeEtalee[0];
    // Position along the ramp in halves of it: [0, 1] from black to blue, [1, 2] from blue to red.
    const double position = 2.0 * std::clamp(rang, 0, nombre - 1) / (nombre - 1);
    const int segment = position < 1.0 ? 0 : 1;
    const double u = position - segment;
    const auto canal = [u](Uint8 debut, Uint8 fin) {
        return static_cast<Uint8>(std::lround(debut + (fin - debut) * u));
    };
    const SDL_Color& a = rampeEtalee[segment];
    const SDL_Color& b = rampeEtalee[segment + 1];
    return SDL_Color{canal(a.r, b.r), canal(a.g, b.g), canal(a.b, b.b), 0};
}

void montreMesures(bool avecMesures, bool avecTrace)
{
    if (!actif)
        return;
    mesuresVisibles = avecMesures;
    traceVisible = avecTrace;
}
