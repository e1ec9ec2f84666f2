#include "GrapheEnergie.h"

#include "FonctionsAffichage.h" // SDL_ligne32, valeurPixel, remplisZone32
#include "PoliceMesures.h"      // couleurFondMesures, couleurTexteMesures

#include <SDL.h>
#include <algorithm> // std::fill_n, std::max, std::min
#include <cmath>     // std::floor, std::ceil, std::log10, std::pow, std::isfinite, std::fabs, std::lround
#include <cstdio>    // std::snprintf
#include <cstring>   // std::strlen
#include <new>       // std::nothrow

namespace
{
// The area's layout, in pixels: the y labels' margin left of the plots, the margin right of them,
// the row of the first plot's top (under its title), and what a plot leaves below it for the time
// labels.
constexpr int margeGauche = 78;
constexpr int margeDroite = 12;
constexpr int hautPremierCadre = 22;
constexpr int dessousCadre = 27;
constexpr int longueurGraduation = 4; // a tick's mark outside the frame
constexpr int ecartEtiquette = 3;     // between a tick's mark and its label

constexpr SDL_Color couleurCadre = {160, 160, 160, 0};  // the frames and ticks, as the readout's border
constexpr SDL_Color couleurGrille = {225, 225, 225, 0}; // a line across the plot at each tick
constexpr SDL_Color couleurZero = {185, 185, 185, 0};   // the line of 0 on the relative change's scale
constexpr SDL_Color couleurInterieur = {255, 255, 255, 0};

// The most ticks a scale draws: pasGraduation gives at most 2.5 times the intervals asked for.
constexpr int graduationsMax = 32;

// The largest half-height of a scale, far beyond any energy a run reaches but with room for the
// arithmetic of a span.
constexpr double echelleMax = 1e300;

// Every other point kept, the first included: point 2 i goes to i.
void eclaircis(HistoriqueEnergie* h)
{
    const int gardes = h->nombre / 2 + h->nombre % 2;
    for (int i = 1; i < gardes; ++i)
    {
        h->temps[i] = h->temps[2 * i];
        for (int s = 0; s < h->series; ++s)
            h->valeurs[i * h->series + s] = h->valeurs[2 * i * h->series + s];
    }
    h->nombre = gardes;
    h->pas *= 2;
}

void ecrisPoint(HistoriqueEnergie* h, int rang, double temps, const double* valeurs)
{
    h->temps[rang] = temps;
    for (int s = 0; s < h->series; ++s)
    {
        h->valeurs[rang * h->series + s] = valeurs[s];
        if (!std::isfinite(valeurs[s]))
            continue;
        h->minimums[s] = std::min(h->minimums[s], valeurs[s]);
        h->maximums[s] = std::max(h->maximums[s], valeurs[s]);
    }
}

// Fills the part of the rectangle that lies inside the surface.
void remplis(SDL_Surface* ecran, int x, int y, int largeur, int hauteur, SDL_Color couleur)
{
    const SDL_Rect zone = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(largeur),
                           static_cast<Uint16>(hauteur)};
    remplisZone32(ecran, zone, valeurPixel(ecran, couleur));
}

// The row of v on the scale [bas, haut] (bas < haut), kept inside the frame.
int rangeeDe(const CadreGraphe& c, double v, double bas, double haut)
{
    double u = (haut - v) / (haut - bas);
    u = u >= 0.0 ? std::min(u, 1.0) : 0.0; // NaN too, from a span that overflowed
    return c.y + static_cast<int>(std::lround(u * (c.hauteur - 1)));
}

// The column of t on [debut, fin]; the first one when the span is empty.
int colonneDe(const CadreGraphe& c, double t, double debut, double fin)
{
    if (!(fin > debut))
        return c.x;
    double u = (t - debut) / (fin - debut);
    u = u >= 0.0 ? std::min(u, 1.0) : 0.0;
    return c.x + static_cast<int>(std::lround(u * (c.largeur - 1)));
}

// A tick's label: as many decimals as the spacing needs, in exponent form for the very small or
// large. "0" for 0 (or what rounding left of it).
void formateGraduation(char* texte, std::size_t taille, double valeur, double pas)
{
    if (std::fabs(valeur) < pas * 1e-6)
    {
        std::snprintf(texte, taille, "0");
        return;
    }
    const int exposantPas = static_cast<int>(std::floor(std::log10(pas)));
    if (pas >= 1e-3 && std::fabs(valeur) < 1e6)
        std::snprintf(texte, taille, "%.*f", std::max(0, -exposantPas), valeur);
    else
    {
        const int exposant = static_cast<int>(std::floor(std::log10(std::fabs(valeur))));
        std::snprintf(texte, taille, "%.*e", std::clamp(exposant - exposantPas, 0, 6), valeur);
    }
}

// The frame around a plot's inside, white within.
void dessineCadre(SDL_Surface* ecran, const CadreGraphe& c)
{
    remplis(ecran, c.x - 1, c.y - 1, c.largeur + 2, c.hauteur + 2, couleurCadre);
    remplis(ecran, c.x, c.y, c.largeur, c.hauteur, couleurInterieur);
}

// The value scale's ticks on [bas, haut]: a line across, a mark left of the frame, a label right-
// aligned to it; a label that would overlap the one above is left out. With `zero`, the line of 0
// is darker.
void gradueValeurs(SDL_Surface* ecran, const CadreGraphe& c, double bas, double haut, double pas, bool zero,
                   const PoliceGraphe& police)
{
    if (!(pas > 0.0))
        return;
    // From the top down, so that the overlap test sees the labels in order.
    const double kHaut = std::floor(haut / pas);
    const double kBas = std::ceil(bas / pas);
    int basEtiquettePrecedente = -1000000;
    for (int k = 0; k < graduationsMax && kHaut - k >= kBas; ++k)
    {
        const double valeur = (kHaut - k) * pas;
        const int y = rangeeDe(c, valeur, bas, haut);
        const bool estZero = zero && std::fabs(valeur) < pas * 1e-6;
        SDL_ligne32(ecran, c.x, y, c.x + c.largeur - 1, y, valeurPixel(ecran, estZero ? couleurZero : couleurGrille));
        SDL_ligne32(ecran, c.x - 1 - longueurGraduation, y, c.x - 2, y, valeurPixel(ecran, couleurCadre));
        char texte[24];
        formateGraduation(texte, sizeof texte, valeur, pas);
        const int haut0 = y - police.hauteurLigne / 2;
        if (haut0 < basEtiquettePrecedente)
            continue;
        const int largeurTexte = static_cast<int>(std::strlen(texte)) * police.avance;
        police.ecris(police.donnees, ecran, texte,
                     c.x - 1 - longueurGraduation - ecartEtiquette - largeurTexte, haut0,
                     couleurTexteMesures);
        basEtiquettePrecedente = haut0 + police.hauteurLigne;
    }
}

// The time axis's ticks on [debut, fin] under the frame, each label centred on its mark and left out
// when it would overlap the previous one.
void gradueTemps(SDL_Surface* ecran, const CadreGraphe& c, double debut, double fin, const PoliceGraphe& police)
{
    const double pas = pasGraduation(fin - debut, 3.0);
    const int basCadre = c.y + c.hauteur;
    int droitePrecedente = -1000000;
    const double premier = pas > 0.0 ? std::ceil(debut / pas) : 0.0;
    for (int k = 0; k < graduationsMax; ++k)
    {
        const double t = pas > 0.0 ? (premier + k) * pas : debut;
        if (pas > 0.0 && t > fin)
            break;
        const int x = colonneDe(c, t, debut, fin);
        SDL_ligne32(ecran, x, basCadre + 1, x, basCadre + longueurGraduation, valeurPixel(ecran, couleurCadre));
        char nombre[24];
        formateGraduation(nombre, sizeof nombre, t, pas > 0.0 ? pas : 1.0);
        char texte[32];
        std::snprintf(texte, sizeof texte, "%s s", nombre);
        const int largeurTexte = static_cast<int>(std::strlen(texte)) * police.avance;
        const int gauche = x - largeurTexte / 2;
        if (gauche > droitePrecedente)
        {
            police.ecris(police.donnees, ecran, texte, gauche, basCadre + longueurGraduation + 1,
                         couleurTexteMesures);
            droitePrecedente = gauche + largeurTexte + police.avance;
        }
        if (!(pas > 0.0))
            break;
    }
}

// One series as a line through its points; a value that is not finite breaks it.
void traceSerie(SDL_Surface* ecran, const CadreGraphe& c, const HistoriqueEnergie* h, int serie, double bas,
                double haut, Uint32 couleur)
{
    const double debut = h->temps[0];
    const double fin = h->temps[h->nombre - 1];
    bool precedentPlace = false;
    int xPrecedent = 0;
    int yPrecedent = 0;
    for (int i = 0; i < h->nombre; ++i)
    {
        const double v = h->valeurs[i * h->series + serie];
        if (!std::isfinite(v))
        {
            precedentPlace = false;
            continue;
        }
        const int x = colonneDe(c, h->temps[i], debut, fin);
        const int y = rangeeDe(c, v, bas, haut);
        if (!precedentPlace)
            SDL_ligne32(ecran, x, y, x, y, couleur);
        else if (x != xPrecedent || y != yPrecedent)
            SDL_ligne32(ecran, xPrecedent, yPrecedent, x, y, couleur);
        xPrecedent = x;
        yPrecedent = y;
        precedentPlace = true;
    }
}

// The least and greatest of the series [premiere, derniere] seen; false when none has a value.
bool extremes(const HistoriqueEnergie* h, int premiere, int derniere, double* minimum, double* maximum)
{
    *minimum = h->minimums[premiere];
    *maximum = h->maximums[premiere];
    for (int s = premiere + 1; s <= derniere; ++s)
    {
        *minimum = std::min(*minimum, h->minimums[s]);
        *maximum = std::max(*maximum, h->maximums[s]);
    }
    return *minimum <= *maximum;
}

// A title over a plot: words in their colours, one after the other, as many as fit over it.
void ecrisTitre(SDL_Surface* ecran, const CadreGraphe& c, const char* const* mots, const SDL_Color* encres,
                int nombre, const PoliceGraphe& police)
{
    int x = c.x;
    const int y = c.y - 1 - police.hauteurLigne - 2;
    for (int i = 0; i < nombre && x < c.x + c.largeur; ++i)
    {
        police.ecris(police.donnees, ecran, mots[i], x, y, encres[i]);
        x += (static_cast<int>(std::strlen(mots[i])) + 2) * police.avance;
    }
}

// Over the relative change's plot: its name, then with several chains each one's name in its colour.
void ecrisTitreEcarts(SDL_Surface* ecran, const CadreGraphe& c, const SDL_Color* couleurs,
                      const char* const* noms, int chaines, const PoliceGraphe& police)
{
    const char* const titre[] = {"dE/Eg"};
    ecrisTitre(ecran, c, titre, &couleurTexteMesures, 1, police);
    if (chaines == 1 || noms == nullptr)
        return;
    CadreGraphe suite = c;
    const int decalage = (static_cast<int>(std::strlen(titre[0])) + 2) * police.avance;
    suite.x += decalage;
    suite.largeur -= decalage;
    ecrisTitre(ecran, suite, noms, couleurs, chaines, police);
}

void dessineEcarts(SDL_Surface* ecran, const CadreGraphe& c, const HistoriqueEnergie* h, const SDL_Color* couleurs,
                   const char* const* noms, int chaines, const PoliceGraphe& police)
{
    ecrisTitreEcarts(ecran, c, couleurs, noms, chaines, police);
    double minimum = 0.0;
    double maximum = 0.0;
    const bool vu = extremes(h, 0, chaines == 1 ? 0 : chaines - 1, &minimum, &maximum);
    const double a = demiEchelleSymetrique(vu ? minimum : 0.0, vu ? maximum : 0.0);
    gradueValeurs(ecran, c, -a, a, pasGraduation(a, 2.0), true, police);
    if (h->nombre > 0)
        gradueTemps(ecran, c, h->temps[0], h->temps[h->nombre - 1], police);
    const int series = chaines == 1 ? 1 : chaines;
    for (int s = 0; s < series && h->nombre > 0; ++s)
        traceSerie(ecran, c, h, s, -a, a, valeurPixel(ecran, couleurs[s]));
}

void dessineEnergies(SDL_Surface* ecran, const CadreGraphe& c, const HistoriqueEnergie* h,
                     const PoliceGraphe& police)
{
    const char* const titre[] = {"Ec", "Ep", "E", "D", "Wd"};
    const SDL_Color encres[] = {couleurCinetique, couleurPotentielle, couleurTotale, couleurDissipee,
                                couleurEntrainement};
    const int courbes = std::min(h->series - 1, static_cast<int>(sizeof encres / sizeof encres[0]));
    ecrisTitre(ecran, c, titre, encres, courbes, police);
    double bas = 0.0;
    double haut = 0.0;
    if (!extremes(h, 1, courbes, &bas, &haut))
        bas = haut = 0.0;
    const double marge = haut > bas ? (haut - bas) * margeEnergies : std::max(1.0, std::fabs(haut) * 1e-6);
    bas = std::max(bas - marge, -echelleMax);
    haut = std::min(haut + marge, echelleMax);
    gradueValeurs(ecran, c, bas, haut, pasGraduation(haut - bas, 3.0), false, police);
    if (h->nombre == 0)
        return;
    gradueTemps(ecran, c, h->temps[0], h->temps[h->nombre - 1], police);
    for (int s = 0; s < courbes; ++s)
        traceSerie(ecran, c, h, 1 + s, bas, haut, valeurPixel(ecran, encres[s]));
}
} // namespace

bool prepareHistorique(HistoriqueEnergie* h, int capacite, int series)
{
    libereHistorique(h);
    if (capacite < 1 || series < 1)
        return false;
    const int points = std::max(2, capacite + capacite % 2);
    h->temps = new (std::nothrow) double[static_cast<std::size_t>(points)];
    h->valeurs = new (std::nothrow) double[static_cast<std::size_t>(points) * static_cast<std::size_t>(series)];
    h->minimums = new (std::nothrow) double[static_cast<std::size_t>(series)];
    h->maximums = new (std::nothrow) double[static_cast<std::size_t>(series)];
    if (h->temps == nullptr || h->valeurs == nullptr || h->minimums == nullptr || h->maximums == nullptr)
    {
        libereHistorique(h);
        return false;
    }
    h->capacite = points;
    h->series = series;
    videHistorique(h);
    return true;
}

void libereHistorique(HistoriqueEnergie* h)
{
    delete[] h->temps;
    delete[] h->valeurs;
    delete[] h->minimums;
    delete[] h->maximums;
    *h = HistoriqueEnergie{};
}

void videHistorique(HistoriqueEnergie* h)
{
    h->nombre = 0;
    h->pas = 1;
    h->recus = 0;
    h->dernierProvisoire = false;
    if (h->minimums != nullptr)
    {
        std::fill_n(h->minimums, h->series, HUGE_VAL);
        std::fill_n(h->maximums, h->series, -HUGE_VAL);
    }
}

void ajouteAuHistorique(HistoriqueEnergie* h, double temps, const double* valeurs)
{
    if (h->capacite == 0)
        return;
    // Time standing still (or going back, which only a new run does, and it empties the history):
    // the frame is the last point again.
    if (h->nombre > 0 && !(temps > h->temps[h->nombre - 1]))
    {
        ecrisPoint(h, h->nombre - 1, h->temps[h->nombre - 1], valeurs);
        return;
    }
    const long rang = h->recus++;
    if (h->dernierProvisoire)
        --h->nombre;
    // Only kept points are left here, point i being frame i pas: the even ones are on the grid of
    // 2 pas.
    if (h->nombre == h->capacite)
        eclaircis(h);
    h->dernierProvisoire = rang % h->pas != 0;
    ecrisPoint(h, h->nombre++, temps, valeurs);
}

double demiEchelleSymetrique(double minimum, double maximum)
{
    const double plusGrande = std::max(std::fabs(minimum), std::fabs(maximum));
    if (!(plusGrande > 0.0))
        return 1e-9;
    // Bounded so that the scale's span, twice it, stays finite.
    return std::min(plusGrande * margeEchelle, echelleMax);
}

double pasGraduation(double etendue, double intervalles)
{
    const double cible = etendue / intervalles;
    if (!(cible > 0.0) || !std::isfinite(cible))
        return 0.0;
    const double puissance = std::pow(10.0, std::floor(std::log10(cible)));
    const double mantisse = cible / puissance;
    // Rounding may leave the mantissa a hair under 1 or at 10.
    const double choisie = mantisse >= 5.0 ? 5.0 : (mantisse >= 2.0 ? 2.0 : 1.0);
    return choisie * puissance;
}

CadreGraphe cadreEcarts(int gauche, int hauteur, bool uneSeuleChaine)
{
    const int disponible = (uneSeuleChaine ? hauteur / 2 : hauteur) - hautPremierCadre - dessousCadre;
    const int hauteurCadre = std::max(1, disponible - (disponible % 2 == 0 ? 1 : 0));
    return CadreGraphe{gauche + margeGauche, hautPremierCadre, largeurGraphe - margeGauche - margeDroite, hauteurCadre};
}

CadreGraphe cadreEnergies(int gauche, int hauteur)
{
    CadreGraphe cadre = cadreEcarts(gauche, hauteur, true);
    cadre.y += hauteur / 2;
    return cadre;
}

void dessineGraphe(SDL_Surface* ecran, int gauche, const HistoriqueEnergie* h, const SDL_Color* couleurs,
                   const char* const* noms, int chaines, const PoliceGraphe& police)
{
    if (ecran->format->BytesPerPixel != 4 || h->capacite == 0 || chaines < 1)
        return;
    remplis(ecran, gauche, 0, largeurGraphe, ecran->h, couleurFondMesures);
    // A border between the chain's area and the plots'.
    remplis(ecran, gauche, 0, 1, ecran->h, couleurCadre);
    const bool seule = chaines == 1;
    const CadreGraphe ecarts = cadreEcarts(gauche, ecran->h, seule);
    dessineCadre(ecran, ecarts);
    dessineEcarts(ecran, ecarts, h, couleurs, noms, chaines, police);
    if (!seule)
        return;
    const CadreGraphe energies = cadreEnergies(gauche, ecran->h);
    dessineCadre(ecran, energies);
    dessineEnergies(ecran, energies, h, police);
}
