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

// Copies a glyph's pixels to (x, y), cut to `limite` (which lies inside the surface). The
// glyph is in the surface's format: a plain copy, row by row.
void copieGlyphe(SDL_Surface* ecran, const Glyphe& glyphe, int avanceGlyphe, int x, int y,
                 const SDL_Rect& limite)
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
void teinteGlyphe(SDL_Surface* ecran, const Glyphe& glyphe, int avanceGlyphe, int x, int y,
                  const SDL_Rect& limite, const Uint32 (&teintes)[256])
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
void ecrisLigne(const Releve* r, SDL_Surface* ecran, const char* ligne, int gauche, int haut,
                const SDL_Rect& limite, const Uint32 (*teintes)[256])
{
    int x = gauche;
    for (const char* c = ligne; *c != '\0'; ++c, x += r->avanceGlyphe)
    {
        if (*c < premierCaractereMesures || *c > dernierCaractereMesures)
            continue;
        const Glyphe& glyphe = r->glyphes[*c - premierCaractereMesures];
        if (teintes == nullptr)
            copieGlyphe(ecran, glyphe, r->avanceGlyphe, x, haut, limite);
        else
            teinteGlyphe(ecran, glyphe, r->avanceGlyphe, x, haut, limite, *teintes);
    }
}

// The box holds the readout's lines and, for several chains, one more line per chain.
SDL_Rect placePanneau(const Releve* r)
{
    const int cadre = 2 * (bordPanneau + interieurPanneau);
    return SDL_Rect{margePanneau, margePanneau,
                    static_cast<Uint16>(cadre + colonnesMesures * r->avanceGlyphe),
                    static_cast<Uint16>(cadre + (r->texte.nombre + r->nombreLignesFils) * r->hauteurLigne)};
}

// The box: border, background, then the lines of the last frame's readout.
void dessinePanneau(const Releve* r, SDL_Surface* ecran)
{
    if (!r->mesuresVisibles || ecran->format->BytesPerPixel != 4)
        return;
    const SDL_Rect panneau = placePanneau(r);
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
    for (int i = 0; i < r->texte.nombre; ++i)
        ecrisLigne(r, ecran, r->texte.lignes[i], gauche, haut + i * r->hauteurLigne, limite, nullptr);
    Uint32 teintes[256];
    for (int i = 0; i < r->nombreLignesFils; ++i)
    {
        prepareTeintes(ecran, r->couleursLignesFils[i], teintes);
        ecrisLigne(r, ecran, r->lignesFils[i], gauche, haut + (r->texte.nombre + i) * r->hauteurLigne, limite,
                   &teintes);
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
void dessineTrace(void* donnees, SDL_Surface* ecran)
{
    const Releve* r = static_cast<const Releve*>(donnees);
    if (!r->traceVisible)
        return;
    for (int i = 1; i < r->nombrePointsTrace; ++i)
    {
        const PointTrace& a = r->trace[(r->debutTrace + i - 1) % longueurTrace];
        const PointTrace& b = r->trace[(r->debutTrace + i) % longueurTrace];
        if (!a.place || !b.place)
            continue;
        if (SDL_ligne32(ecran, a.x, a.y, b.x, b.y, couleurSelonAge(ecran, r->nombrePointsTrace - 1 - i)) != 0)
            return; // not 32-bit: the wire's drawing reports it
    }
}

void ajoutePointTrace(Releve* r, const double* angles)
{
    PointTrace point = {0, 0, false};
    point.place = placeDerniereMasse(r->affichage, angles, &point.x, &point.y);
    if (r->nombrePointsTrace < longueurTrace)
        r->trace[(r->debutTrace + r->nombrePointsTrace++) % longueurTrace] = point;
    else
    {
        r->trace[r->debutTrace] = point;
        r->debutTrace = (r->debutTrace + 1) % longueurTrace;
    }
}

void effaceTrace(Releve* r)
{
    r->debutTrace = 0;
    r->nombrePointsTrace = 0;
}

// A stopped chain's mark: two diagonal strokes crossing at its last mass.
void marqueArret(const Affichage* affichage, SDL_Surface* ecran, const double* angles, Uint32 couleur)
{
    int x = 0;
    int y = 0;
    if (!placeDerniereMasse(affichage, angles, &x, &y))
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
void dessineAutresFils(const Releve* r, SDL_Surface* ecran)
{
    if (ecran->format->BytesPerPixel != 4)
        return;
    for (int i = 1; i < r->nombreFilsGardes; ++i)
        traceFilAngles(r->affichage, r->filsGardes[i].angles, valeurPixel(ecran, r->filsGardes[i].couleur));
    for (int i = 0; i < r->nombreFilsGardes; ++i)
        if (r->filsGardes[i].arrete)
            marqueArret(r->affichage, ecran, r->filsGardes[i].angles,
                        i == 0 ? lisCouleurFil(r->affichage) : valeurPixel(ecran, r->filsGardes[i].couleur));
}

// The plot's labels in the readout's characters, on the readout's box colour.
void ecrisDansGraphe(const void* donnees, SDL_Surface* ecran, const char* ligne, int x, int y,
                     SDL_Color encre)
{
    const Releve* r = static_cast<const Releve*>(donnees);
    if (encre.r == couleurTexteMesures.r && encre.g == couleurTexteMesures.g && encre.b == couleurTexteMesures.b)
    {
        ecrisLigne(r, ecran, ligne, x, y, r->zoneGraphe, nullptr);
        return;
    }
    Uint32 teintes[256];
    prepareTeintes(ecran, encre, teintes);
    ecrisLigne(r, ecran, ligne, x, y, r->zoneGraphe, &teintes);
}

// The plot, last, in the columns the window gained for it: whatever of the frame spilled past the
// chain's own area is covered, so that this area is pixel for pixel the frame without the plot.
void dessineGraphePresent(Releve* r, SDL_Surface* ecran)
{
    if (!r->grapheVisible || ecran->format->BytesPerPixel != 4 || ecran->w < largeurGraphe)
        return;
    const int gauche = ecran->w - largeurGraphe;
    r->zoneGraphe = SDL_Rect{static_cast<Sint16>(gauche), 0, static_cast<Uint16>(largeurGraphe),
                             static_cast<Uint16>(ecran->h)};
    const PoliceGraphe police = {r->avanceGlyphe, r->hauteurLigne, ecrisDansGraphe, r};
    dessineGraphe(ecran, gauche, &r->historique, r->couleursGraphe, r->titresGraphe, r->chainesGraphe,
                  police);
}

void dessineSurLeFil(void* donnees, SDL_Surface* ecran)
{
    Releve* r = static_cast<Releve*>(donnees);
    dessineAutresFils(r, ecran);
    dessinePanneau(r, ecran);
    dessineGraphePresent(r, ecran);
}

// The frame's measures into the plot's history: one chain's relative change and energies, or each
// chain's relative change. Frames of another number of chains than the plot follows are left out.
void notePourGraphe(Releve* r, const MesuresChaine* mesures, const FilAffiche* fils, int nombre)
{
    if (!r->grapheActif || nombre != r->chainesGraphe)
        return;
    double valeurs[chainesAfficheesMax + 5];
    if (nombre == 1)
    {
        valeurs[0] = mesures->ecartRelatif;
        valeurs[1] = mesures->cinetique;
        valeurs[2] = mesures->potentielle;
        valeurs[3] = mesures->totale;
        valeurs[4] = mesures->dissipee;
        valeurs[5] = mesures->travailEntrainement;
        r->couleursGraphe[0] = couleurTexteMesures;
        ajouteAuHistorique(&r->historique, mesures->temps, valeurs);
        return;
    }
    for (int i = 0; i < nombre; ++i)
    {
        valeurs[i] = fils[i].mesures.ecartRelatif;
        r->couleursGraphe[i] = i == 0 ? couleurTexteMesures : fils[i].couleur;
        std::snprintf(r->nomsGraphe[i], sizeof r->nomsGraphe[i], "%s",
                      fils[i].nom != nullptr ? fils[i].nom : "");
        r->titresGraphe[i] = r->nomsGraphe[i];
    }
    ajouteAuHistorique(&r->historique, mesures->temps, valeurs);
}

// The window widened for the plot, or back to the chain's own; false when it could not be set.
bool montreGraphe(Releve* r, bool visible)
{
    if (elargitFenetre(r->affichage, visible ? largeurGraphe : 0) != 0)
        return false;
    r->grapheVisible = visible;
    return true;
}

void gardeFils(Releve* r, const FilAffiche* fils, int nombre)
{
    for (int i = 0; i < nombre; ++i)
        r->filsGardes[i] = FilGarde{fils[i].angles, fils[i].couleur, fils[i].arrete};
    r->nombreFilsGardes = nombre;
}

// The readout's line of each chain that fits: the first chain's in the readout's ink, the others
// in their own.
void formateLignesFils(Releve* r, const FilAffiche* fils, int nombre)
{
    // The hand's line takes the room of one chain's.
    r->nombreLignesFils = std::max(0, std::min(nombre, r->lignesFilsMax - (r->texte.nombre - lignesMesures)));
    for (int i = 0; i < r->nombreLignesFils; ++i)
    {
        std::snprintf(r->lignesFils[i], sizeof r->lignesFils[i], "%-*.*s % .2e", colonnesNomFil,
                      colonnesNomFil, fils[i].nom != nullptr ? fils[i].nom : "",
                      fils[i].mesures.ecartRelatif);
        r->couleursLignesFils[i] = i == 0 ? couleurTexteMesures : fils[i].couleur;
    }
}

// In a pause the window shows the last frame until the next key: redraw it at once.
bool basculeSelonTouche(void* donnees, SDLKey touche, bool enPause)
{
    Releve* r = static_cast<Releve*>(donnees);
    if (touche == toucheMesures)
        r->mesuresVisibles = !r->mesuresVisibles;
    else if (touche == toucheTrace)
        r->traceVisible = !r->traceVisible;
    else if (touche == toucheGraphe && r->grapheActif)
        montreGraphe(r, !r->grapheVisible);
    else
        return false;
    if (enPause && r->derniersAngles != nullptr)
        afficheFilAngles(r->affichage, r->derniersAngles);
    return true;
}

void libereGlyphes(Releve* r)
{
    delete[] r->pixelsGlyphes;
    r->pixelsGlyphes = nullptr;
    delete[] r->couverturesGlyphes;
    r->couverturesGlyphes = nullptr;
    for (Glyphe& glyphe : r->glyphes)
        glyphe = Glyphe{nullptr, nullptr, 0, 0};
}

void desactive(void* donnees)
{
    Releve* r = static_cast<Releve*>(donnees);
    libereGlyphes(r);
    r->actif = false;
    r->mesuresVisibles = false;
    r->traceVisible = false;
    r->derniersAngles = nullptr;
    effaceTrace(r);
    r->nombreFilsGardes = 0;
    r->nombreLignesFils = 0;
    r->gestionSouris = nullptr;
    r->sourisInstallee = false;
    libereHistorique(&r->historique);
    r->grapheActif = false;
    r->grapheVisible = false;
    r->chainesGraphe = 0;
}

// A new run: the trail and the plot start again.
void reinitialiseExtras(void* donnees)
{
    Releve* r = static_cast<Releve*>(donnees);
    effaceTrace(r);
    videHistorique(&r->historique);
}

void transmetSouris(void* donnees, const SDL_Event* evenement, bool enPause)
{
    const Releve* r = static_cast<const Releve*>(donnees);
    if (r->gestionSouris != nullptr)
        r->gestionSouris(evenement, enPause);
}

constexpr ExtensionAffichage crochets = {dessineTrace, dessineSurLeFil, basculeSelonTouche, reinitialiseExtras,
                                         desactive,    transmetSouris};

// An active readout's frame: its hooks are put on the display first, so that of several readouts
// on one display the keys of a pause go to the one whose frame is on screen.
int afficheAvecCrochets(Releve* r, const double* angles)
{
    installeExtensionAffichage(r->affichage, &crochets, r);
    return afficheFilAngles(r->affichage, angles);
}

// Without the activation, only for the time of a frame of several chains: the other chains, and
// nothing else of the extras.
void ignoreImage(void*, SDL_Surface*)
{
}
void dessineAutresFilsSeuls(void* donnees, SDL_Surface* ecran)
{
    dessineAutresFils(static_cast<const Releve*>(donnees), ecran);
}
bool ignoreTouche(void*, SDLKey, bool)
{
    return false;
}
void ignoreEvenement(void*)
{
}
void ignoreSouris(void*, const SDL_Event*, bool)
{
}
constexpr ExtensionAffichage crochetsFilsSeuls = {ignoreImage,     dessineAutresFilsSeuls, ignoreTouche,
                                                  ignoreEvenement, ignoreEvenement,        ignoreSouris};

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
void convertisGlyphe(const SDL_PixelFormat* format, const GlyphePolice& rendu, int avanceGlyphe,
                     int hauteurLigne, Glyphe* glyphe, Uint32* cellule, Uint8* couverture)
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
bool rendsGlyphes(Releve* r, PoliceOuverte* police, const SDL_PixelFormat* format)
{
    if (!lisMetriquesPolice(police, &r->avanceGlyphe, &r->hauteurLigne))
        return false;
    if (r->avanceGlyphe <= 0 || r->hauteurLigne <= 0)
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
    const int tailleCellule = r->avanceGlyphe * r->hauteurLigne;
    const auto taille = static_cast<std::size_t>(glyphesMesures * tailleCellule);
    r->pixelsGlyphes = new (std::nothrow) Uint32[taille];
    r->couverturesGlyphes = new (std::nothrow) Uint8[taille];
    if (r->pixelsGlyphes == nullptr || r->couverturesGlyphes == nullptr)
    {
        SDL_SetError("pas assez de memoire pour les caracteres");
        return false;
    }
    for (int i = 0; i < glyphesMesures; ++i)
    {
        GlyphePolice rendu{};
        if (!lisGlyphePolice(police, static_cast<char>(premierCaractereMesures + i), &rendu))
            return false;
        convertisGlyphe(format, rendu, r->avanceGlyphe, r->hauteurLigne, &r->glyphes[i],
                        r->pixelsGlyphes + i * tailleCellule, r->couverturesGlyphes + i * tailleCellule);
    }
    return true;
}

// Opens the font, converts the characters and closes it again: nothing of the font is needed
// afterwards. False, with the font's reason in SDL's error string, when any of it fails.
bool chargePolice(Releve* r, const SDL_PixelFormat* format)
{
    PoliceOuverte police;
    if (!ouvrePoliceMesures(&police))
        return false;
    const bool charge = rendsGlyphes(r, &police, format);
    fermePoliceMesures(&police);
    if (!charge)
        libereGlyphes(r);
    return charge;
}

// The caption: the eight programs', the extra keys, then what fil added: its mouse, its plot.
void composeLegende(Releve* r)
{
    std::snprintf(r->legende, sizeof r->legende, "%s%s%s%s", lisLegendeFenetre(), legendeSupplementaire,
                  r->sourisInstallee ? legendeSouris : "", r->grapheActif ? legendeGraphe : "");
    SDL_WM_SetCaption(r->legende, nullptr);
}

// The chains' lines the window has room for under the readout's, with the box's margin below too.
int compteLignesFilsPossibles(const Releve* r, int hauteurFenetre)
{
    const int cadre = 2 * (bordPanneau + interieurPanneau);
    const int lignes = (hauteurFenetre - 2 * margePanneau - cadre) / r->hauteurLigne - lignesMesures;
    return std::clamp(lignes, 0, chainesAfficheesMax);
}
} // namespace

void arreteReleve(Releve* r)
{
    Affichage* affichage = r->affichage;
    if (affichage != nullptr && affichage->donneesExtension == r)
        installeExtensionAffichage(affichage, nullptr, nullptr);
    desactive(r);
}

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
    if (mesures->avecBilan)
    {
        std::snprintf(sortie->lignes[sortie->nombre++], taille, "D     = % .6e", mesures->dissipee);
        std::snprintf(sortie->lignes[sortie->nombre++], taille, "Wd    = % .6e", mesures->travailEntrainement);
    }
    if (mesures->avecTravail)
        std::snprintf(sortie->lignes[sortie->nombre++], taille, "W     = % .6e", mesures->travail);
    if (mesures->avecLyapunov)
        std::snprintf(sortie->lignes[sortie->nombre++], taille, "lyap  = % .3e /s", mesures->lyapunov);
}

void prepareReleve(Releve* r, Affichage* affichage)
{
    *r = Releve{};
    r->affichage = affichage;
}

int activeAffichageMesures(Releve* r)
{
    if (!verifieAffichageOuvert(r->affichage))
        return -1;
    if (r->actif)
        return 0;
    if (!chargePolice(r, r->affichage->ecran->format))
    {
        std::fprintf(stderr, "Impossible de charger la police des mesures %s: %s\n", nomPoliceMesures(),
                     SDL_GetError());
        return -1;
    }
    r->lignesFilsMax = compteLignesFilsPossibles(r, r->affichage->ecran->h);
    composeLegende(r);
    installeExtensionAffichage(r->affichage, &crochets, r);
    r->actif = true;
    return 0;
}

void installeSouris(Releve* r, void (*gere)(const SDL_Event* evenement, bool enPause))
{
    if (!r->actif || gere == nullptr)
        return;
    r->gestionSouris = gere;
    r->sourisInstallee = true;
    laisseVenirSouris();
    composeLegende(r);
}

int activeGraphe(Releve* r, int nombreChaines, bool bilan)
{
    if (!r->actif)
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
    if (r->grapheActif)
        return 0;
    // One chain: its relative change and its three energies; several: each one's relative change.
    const int energies = bilan ? seriesBilan : seriesEnergies;
    if (!prepareHistorique(&r->historique, pointsGraphe, nombreChaines == 1 ? energies : nombreChaines))
    {
        std::fprintf(stderr, "Impossible d'activer le graphe: pas assez de memoire\n");
        return -1;
    }
    r->chainesGraphe = nombreChaines;
    r->grapheActif = true;
    composeLegende(r);
    return 0;
}

int afficheFilAnglesMesures(Releve* r, const double* angles, const MesuresChaine* mesures)
{
    // Inactive, nothing is kept: an activation starts from a clean state.
    if (!r->actif)
        return afficheFilAngles(r->affichage, angles);
    r->derniersAngles = angles;
    formateMesures(mesures, &r->texte);
    r->nombreFilsGardes = 0;
    r->nombreLignesFils = 0;
    ajoutePointTrace(r, angles);
    notePourGraphe(r, mesures, nullptr, 1);
    return afficheAvecCrochets(r, angles);
}

int afficheFilsMesures(Releve* r, const FilAffiche* fils, int nombre)
{
    if (fils == nullptr || nombre < 1 || nombre > chainesAfficheesMax)
    {
        std::fprintf(stderr, "Impossible d'afficher %d fils: de 1 a %d\n", nombre, chainesAfficheesMax);
        return -1;
    }
    if (nombre == 1)
        return afficheFilAnglesMesures(r, fils[0].angles, &fils[0].mesures);
    gardeFils(r, fils, nombre);
    if (!r->actif)
    {
        // Nothing is kept either: these hooks stay in place for this frame only.
        Affichage* affichage = r->affichage;
        const ExtensionAffichage* installee = affichage->extension;
        void* donneesInstallees = affichage->donneesExtension;
        installeExtensionAffichage(affichage, &crochetsFilsSeuls, r);
        const int resultat = afficheFilAngles(affichage, fils[0].angles);
        installeExtensionAffichage(affichage, installee, donneesInstallees);
        r->nombreFilsGardes = 0;
        return resultat;
    }
    r->derniersAngles = fils[0].angles;
    formateMesures(&fils[0].mesures, &r->texte);
    formateLignesFils(r, fils, nombre);
    ajoutePointTrace(r, fils[0].angles);
    notePourGraphe(r, &fils[0].mesures, fils, nombre);
    return afficheAvecCrochets(r, fils[0].angles);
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

void montreMesures(Releve* r, bool avecMesures, bool avecTrace)
{
    if (!r->actif)
        return;
    r->mesuresVisibles = avecMesures;
    r->traceVisible = avecTrace;
}
