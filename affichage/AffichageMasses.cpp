#include "AffichageMasses.h"

#include "Attente.h"            // attendsEvenement
#include "ExtensionAffichage.h" // the hooks of an optional extra
#include "Fenetre.h"            // filtreEvenements, commenceImage, montreImage, enregistreImage, ...
#include "FonctionsAffichage.h" // SDL_ligne32
#include "Horloge.h"            // lisHorloge, attends, signaleImageMontree, lisHeureLocale

#include <SDL.h>
#include <cmath>  // std::cos, std::sin, std::isfinite, std::sqrt, std::fmin, std::fmax
#include <cstdio> // std::fprintf, std::snprintf
#include <ctime>  // std::tm

namespace
{
// The display of the eight programs, the one the forms without an Affichage act on. Its fields
// are the display state that they share: the window, its geometry and wire colour, the pacing.
Affichage affichageProgrammes;

// The display module's one message for "not open"; the accents are single ISO 8859-1 bytes.
constexpr char messageNonInitialise[] = "Impossible d'afficher: l'affichage n'a pas \xe9t\xe9 initialis\xe9"
                                        "\n";

constexpr char titreFenetre[] =
    "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  [SUPPR]->Reinitialiser";

// The window's video mode: 32-bit, double-buffered.
constexpr Uint32 optionsVideo = SDL_HWSURFACE | SDL_DOUBLEBUF;

// Frame interval the pacing averages, and how long before a frame's ideal moment it wakes up (ms).
constexpr int intervalleImages = 40;
constexpr int margeReveil = 10;

// The display time built up must stay below 2^31 ms for its whole milliseconds to fit an int.
constexpr double dureeRepresentableMax = 2147483648.0;

// Reason given to SDL_SetError when a snapshot cannot be named for want of the local time.
constexpr char messageHeureLocale[] = "Heure locale indisponible";

// Reports a closed display; true when the display is open.
bool verifieEcranOuvert(const Affichage* a)
{
    if (a->ecran != nullptr)
        return true;
    std::fprintf(stderr, "%s", messageNonInitialise);
    return false;
}

// Signed difference of two ticks, right across a wrap of the counter.
Sint32 calculeEcartTicks(Uint32 fin, Uint32 debut)
{
    return static_cast<Sint32>(fin - debut);
}

// Rounding of a joint's coordinate: + 0.5, then truncation toward zero. A value whose result
// would not fit an int (not finite, or far off the window) cannot be placed: false.
bool arrondisCoordonnee(double valeur, int* resultat)
{
    const double decale = valeur + 0.5;
    if (!(decale > -2147483649.0 && decale < 2147483648.0))
        return false;
    *resultat = static_cast<int>(decale);
    return true;
}

// The dots of masses that differ: the lightest this many pixels in radius, each other's area in
// proportion to its mass, up to the largest radius (a heavy mass stays a dot on the wire).
constexpr double rayonPointMin = 2.0;
constexpr double rayonPointMax = 12.0;

// The pivot, where the rods start from, in unrounded window pixels. Without a drive the pivot
// stays at 0 and this is the window's centre, bit for bit.
void placeDepart(const Affichage* a, double* x, double* y)
{
    *x = static_cast<double>(a->largeur / 2) + a->pivotX * a->longueurTige;
    *y = static_cast<double>(a->hauteur / 2) - a->pivotY * a->longueurTige;
}

// Rod i's length on screen, pixels: for rods of 1 m, 1 * longueurTige, the unit chain's exactly.
double pixelsTige(const Affichage* a, int i)
{
    return a->longueurs != nullptr ? a->longueurs[i] * a->longueurTige : a->longueurTige;
}

// A filled disc of radius r pixels around (cx, cy), one span per row (remplisZone32 keeps to the
// surface).
void tracePoint(SDL_Surface* ecran, int cx, int cy, double r, Uint32 couleur)
{
    const int haut = static_cast<int>(r);
    for (int dy = -haut; dy <= haut; ++dy)
    {
        const int demi = static_cast<int>(std::sqrt(r * r - static_cast<double>(dy) * dy));
        const SDL_Rect ligne{static_cast<Sint16>(cx - demi), static_cast<Sint16>(cy + dy),
                             static_cast<Uint16>(2 * demi + 1), 1};
        remplisZone32(ecran, ligne, couleur);
    }
}

void traceMasse(const Affichage* a, int i, int x, int y, Uint32 couleur)
{
    const double r = std::fmin(rayonPointMax, rayonPointMin * std::sqrt(a->valeursMasses[i] / a->masseMin));
    // Far off the surface, nothing to fill (and the span's 16-bit coordinates would wrap).
    if (x < -32 || y < -32 || x > a->ecran->w + 32 || y > a->ecran->h + 32 || a->ecran->format->BytesPerPixel != 4)
        return;
    tracePoint(a->ecran, x, y, r, couleur);
}

// Draws the rods from the pivot in `couleur`. Each rod's offset in rod lengths is (cos, sin) of
// its angle when depuisAngles, otherwise the pair donnees[2 i], donnees[2 i + 1]. The running sums
// stay unrounded so that rounding errors do not build up along the chain. A rod touching a joint
// that cannot be placed is off the surface and skipped. Masses that differ are dots on the wire.
// Returns -1 when the surface is refused.
int traceTiges(const Affichage* a, const double* donnees, bool depuisAngles, Uint32 couleur)
{
    double x = 0.0;
    double y = 0.0;
    placeDepart(a, &x, &y);
    int xPrecedent = 0;
    int yPrecedent = 0;
    bool precedentPlace = arrondisCoordonnee(x, &xPrecedent) && arrondisCoordonnee(y, &yPrecedent);
    for (int i = 0; i < a->nombreMasses; ++i)
    {
        const double ux = depuisAngles ? std::cos(donnees[i]) : donnees[2 * i];
        const double uy = depuisAngles ? std::sin(donnees[i]) : donnees[2 * i + 1];
        x = x + ux * pixelsTige(a, i);
        y = y - uy * pixelsTige(a, i);
        int xNouveau = 0;
        int yNouveau = 0;
        const bool place = arrondisCoordonnee(x, &xNouveau) && arrondisCoordonnee(y, &yNouveau);
        if (place && precedentPlace &&
            SDL_ligne32(a->ecran, xPrecedent, yPrecedent, xNouveau, yNouveau, couleur) == -1)
            return -1;
        if (place && a->valeursMasses != nullptr)
            traceMasse(a, i, xNouveau, yNouveau, couleur);
        xPrecedent = xNouveau;
        yPrecedent = yNouveau;
        precedentPlace = place;
    }
    return 0;
}

// Both pacing clocks restarted from one tick read.
void repartHorloges(Affichage* a)
{
    const Uint32 maintenant = lisHorloge(&a->horloge);
    a->dernierAffichageTheorique = maintenant;
    a->dernierAffichageReel = maintenant;
}

// One frame: white background, the wire, then the flip. Shared by both drawing entry points.
int afficheFil(Affichage* a, const double* donnees, bool depuisAngles)
{
    if (!verifieEcranOuvert(a))
        return -1;
    if (commenceImage(&a->fenetre, a->ecran, SDL_MapRGB(a->ecran->format, 255, 255, 255)) == -1)
        return -1;
    if (a->extension != nullptr)
        a->extension->dessineSousLeFil(a->donneesExtension, a->ecran);
    const int resultat = traceTiges(a, donnees, depuisAngles, a->couleurFil);
    if (resultat == 0 && a->extension != nullptr)
        a->extension->dessineSurLeFil(a->donneesExtension, a->ecran);
    termineImage(&a->fenetre, a->ecran);
    if (resultat == -1)
    {
        std::fprintf(stderr, "Impossible d'afficher: l'affichage n'est pas en 32 bits\n");
        return -1;
    }
    montreImage(&a->fenetre, a->ecran);
    signaleImageMontree(&a->horloge);
    // A run's schedule starts once its first frame is on screen: a first flip slower than a
    // frame interval (tens of milliseconds over SDL2) is no lag of the drawing.
    if (a->premiereImageAttendue)
    {
        a->premiereImageAttendue = false;
        repartHorloges(a);
    }
    return 0;
}

// Fields of a broken-down time that a file name can show; anything else is treated as a
// local time that could not be had, which also keeps month + 1 from overflowing.
bool verifieHeure(const std::tm& heure)
{
    return heure.tm_mday >= 1 && heure.tm_mday <= 31 && heure.tm_mon >= 0 && heure.tm_mon <= 11 &&
           heure.tm_hour >= 0 && heure.tm_hour <= 23 && heure.tm_min >= 0 && heure.tm_min <= 59 &&
           heure.tm_sec >= 0 && heure.tm_sec <= 60;
}

// A new run of the chain: black wire, and both pacing clocks restarted, once now and once
// more when the run's first frame is on screen.
void repartEnNoir(Affichage* a)
{
    a->couleurFil = SDL_MapRGB(a->ecran->format, 0, 0, 0);
    repartHorloges(a);
    a->premiereImageAttendue = true;
}

// Shows the last frame again from the surface, where the window was covered.
void repeins(const Affichage* a)
{
    SDL_UpdateRect(a->ecran, 0, 0, 0, 0);
}

// What an event asks of the keyboard handling.
enum class Demande
{
    Rien,
    Quitter,       // Escape or the window's close request
    Reinitialiser, // Delete
    Pause,         // Enter: pause, or leave the pause
    Image,         // Space: a snapshot, in a pause
    Repeindre      // part of the window was uncovered: in a pause, show the last frame again
};

Demande classeEvenement(const SDL_Event& evenement)
{
    if (evenement.type == SDL_QUIT)
        return Demande::Quitter;
    if (evenement.type == SDL_VIDEOEXPOSE)
        return Demande::Repeindre;
    if (evenement.type != SDL_KEYDOWN)
        return Demande::Rien;
    switch (evenement.key.keysym.sym)
    {
    case SDLK_ESCAPE:
        return Demande::Quitter;
    case SDLK_DELETE:
        return Demande::Reinitialiser;
    case SDLK_RETURN:
        return Demande::Pause;
    case SDLK_SPACE:
        return Demande::Image;
    default:
        return Demande::Rien;
    }
}

// Hands a key press that the display ignores, or a mouse event, to the extension, if any.
void transmetTouche(const Affichage* a, const SDL_Event& evenement, bool enPause)
{
    if (a->extension == nullptr)
        return;
    if (evenement.type == SDL_KEYDOWN)
        a->extension->gereTouche(a->donneesExtension, evenement.key.keysym.sym, enPause);
    else if (evenement.type == SDL_MOUSEMOTION || evenement.type == SDL_MOUSEBUTTONDOWN ||
             evenement.type == SDL_MOUSEBUTTONUP)
        a->extension->gereSouris(a->donneesExtension, &evenement, enPause);
}
} // namespace

int initAffichage(Affichage* a, int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        std::fprintf(stderr, "Echec dans l'initialisation de la SDL: %s\n", SDL_GetError());
        return -1;
    }
    a->ecran = SDL_SetVideoMode(largeurFenetre, hauteurFenetre, 32, optionsVideo);
    if (a->ecran == nullptr)
    {
        std::fprintf(stderr, "Impossible de charger le mode video: %s\n", SDL_GetError());
        arretAffichage(a);
        return -1;
    }
    SDL_WM_SetCaption(titreFenetre, nullptr);
    filtreEvenements();
    a->nombreMasses = nbMasses;
    a->longueurTige = static_cast<double>(longueurFil) / static_cast<double>(nbMasses);
    a->longueurFil = longueurFil;
    a->longueurs = nullptr;
    a->valeursMasses = nullptr;
    a->pivotX = 0.0;
    a->pivotY = 0.0;
    a->hauteur = hauteurFenetre;
    a->largeur = largeurFenetre;
    repartEnNoir(a);
    return 0;
}

int regleChaineReelle(Affichage* a, const double* longueurs, double portee, const double* valeursMasses)
{
    if (!verifieEcranOuvert(a))
        return -1;
    double etendue = 0.0; // m: the whole chain, then what the drive adds
    for (int i = 0; i < a->nombreMasses; ++i)
        etendue += longueurs != nullptr ? longueurs[i] : 1.0;
    etendue += portee;
    a->longueurs = longueurs;
    a->longueurTige = static_cast<double>(a->longueurFil) / etendue;
    a->valeursMasses = nullptr;
    if (valeursMasses == nullptr)
        return 0;
    double plusLegere = valeursMasses[0];
    double plusLourde = valeursMasses[0];
    for (int i = 1; i < a->nombreMasses; ++i)
    {
        plusLegere = std::fmin(plusLegere, valeursMasses[i]);
        plusLourde = std::fmax(plusLourde, valeursMasses[i]);
    }
    if (plusLourde > plusLegere)
    {
        a->valeursMasses = valeursMasses;
        a->masseMin = plusLegere;
    }
    return 0;
}

void placePivot(Affichage* a, double x, double y)
{
    a->pivotX = x;
    a->pivotY = y;
}

int reinitAffichage(Affichage* a)
{
    if (!verifieEcranOuvert(a))
        return -1;
    repartEnNoir(a);
    if (a->extension != nullptr)
        a->extension->reinitialise(a->donneesExtension);
    return 0;
}

int filEnRouge(Affichage* a)
{
    if (!verifieEcranOuvert(a))
        return -1;
    a->couleurFil = SDL_MapRGB(a->ecran->format, 255, 0, 0);
    return 0;
}

void arretAffichage(Affichage* a)
{
    if (a->extension != nullptr)
        a->extension->arrete(a->donneesExtension);
    a->extension = nullptr;
    a->donneesExtension = nullptr;
    a->ecran = nullptr;
    SDL_Quit();
}

int afficheFilAngles(Affichage* a, const double* angles)
{
    return afficheFil(a, angles, true);
}

int afficheFilEucli(Affichage* a, const double* coordonnees)
{
    return afficheFil(a, coordonnees, false);
}

int verifieEtTemporise(Affichage* a, double dureeSimulee, double ralenti)
{
    if (!verifieEcranOuvert(a))
        return -1;
    // Written so that a NaN factor is refused too.
    if (!(ralenti >= 1))
    {
        std::fprintf(stderr,
                     "Fonction verifieEtTemporise: La variable ralenti a une valeur inferieure a 1.\n");
        return -1;
    }
    const double cumul = dureeSimulee * ralenti + a->dureeDepuisAffichage;
    // Its whole milliseconds become an int below: refuse what would not fit, and a non-finite
    // value that would stay in the accumulator for good.
    if (!(std::isfinite(cumul) && cumul < dureeRepresentableMax))
    {
        std::fprintf(stderr, "Fonction verifieEtTemporise: La duree a afficher n'est pas representable.\n");
        return -1;
    }
    const Uint32 maintenant = lisHorloge(&a->horloge);
    a->dureeDepuisAffichage = cumul;
    if (a->dureeDepuisAffichage < static_cast<double>(a->dureeMinProchainAffichage))
        return 0;

    // Here dureeDepuisAffichage >= dureeMinProchainAffichage >= 0: d lies in [0, 2^31).
    const Sint32 reel = calculeEcartTicks(maintenant, a->dernierAffichageReel);
    const int d = static_cast<int>(a->dureeDepuisAffichage);
    const int note = d / 2 >= reel ? 1 : (d >= reel ? 2 : 3);
    a->dernierAffichageTheorique += static_cast<Uint32>(d);
    // The next minimum gives back what this frame overshot its own, never going below 0.
    if (d - a->dureeMinProchainAffichage <= intervalleImages - 1)
        a->dureeMinProchainAffichage = a->dureeMinProchainAffichage - d + intervalleImages;
    else
        a->dureeMinProchainAffichage = 0;
    a->dureeDepuisAffichage -= d;

    const Sint32 avance = calculeEcartTicks(a->dernierAffichageTheorique, maintenant);
    if (avance > margeReveil)
        attends(&a->horloge, static_cast<Uint32>(avance - margeReveil));
    else if (avance < 0)
        filEnRouge(a);
    a->dernierAffichageReel = lisHorloge(&a->horloge);
    return note;
}

int gereEvenements(Affichage* a)
{
    if (!verifieEcranOuvert(a))
        return -1;
    bool pauseDemandee = false;
    SDL_Event evenement;
    while (SDL_PollEvent(&evenement))
    {
        switch (classeEvenement(evenement))
        {
        case Demande::Quitter:
            return 1;
        case Demande::Reinitialiser:
            return 2;
        case Demande::Pause:
            // The pause only opens once the queue is drained: a quit or reset behind it wins.
            pauseDemandee = true;
            break;
        case Demande::Rien:
            transmetTouche(a, evenement, false);
            break;
        default:
            break;
        }
    }
    return pauseDemandee ? AffichageMasses::pause(a) : 0;
}

int AffichageMasses::pause(Affichage* a)
{
    if (!verifieEcranOuvert(a))
        return -1;
    Uint32 t0 = lisHorloge(&a->horloge);
    SDL_Event evenement;
    for (;;)
    {
        if (attendsEvenement(&evenement) == 0)
        {
            std::fprintf(stderr, "Erreur de SDL_WaitEvent: %s\n", SDL_GetError());
            return 1;
        }
        // Both clocks move by the time waited so far, so the pacing ignores the pause.
        const Uint32 t1 = lisHorloge(&a->horloge);
        a->dernierAffichageTheorique += t1 - t0;
        a->dernierAffichageReel += t1 - t0;
        t0 = t1;
        switch (classeEvenement(evenement))
        {
        case Demande::Quitter:
            return 1;
        case Demande::Reinitialiser:
            return 2;
        case Demande::Pause:
            return 0;
        case Demande::Image:
            if (priseImage(a) != 0)
                std::fprintf(stderr, "Impossible d'enregistrer une image: %s\n", SDL_GetError());
            break;
        case Demande::Repeindre:
            repeins(a);
            break;
        case Demande::Rien:
            transmetTouche(a, evenement, true);
            break;
        }
    }
}

int priseImage(Affichage* a)
{
    if (!verifieEcranOuvert(a))
        return -1;
    std::tm heure{};
    if (lisHeureLocale(&a->horloge, &heure) != 0 || !verifieHeure(heure))
    {
        SDL_SetError("%s", messageHeureLocale);
        return -1;
    }
    // Longest name: an 11-character mass count, a negative year and the fixed text: 49 bytes.
    char nom[64];
    std::snprintf(nom, sizeof nom, "fil_de_%d_masses_%02d-%02d-%02d_%dh%02dm%02ds.bmp", a->nombreMasses,
                  heure.tm_mday, heure.tm_mon + 1, heure.tm_year % 100, heure.tm_hour, heure.tm_min,
                  heure.tm_sec);
    return enregistreImage(a->ecran, nom);
}

void installeExtensionAffichage(Affichage* a, const ExtensionAffichage* nouvelle, void* donnees)
{
    a->extension = nouvelle;
    a->donneesExtension = nouvelle != nullptr ? donnees : nullptr;
}

int elargitFenetre(Affichage* a, int supplement)
{
    if (!verifieEcranOuvert(a))
        return -1;
    if (supplement < 0 || supplement > 4 * a->largeur)
    {
        std::fprintf(stderr, "Impossible d'elargir la fenetre de %d pixels\n", supplement);
        return -1;
    }
    // The wire's geometry (largeur, hauteur) stays: the chain keeps its place on the left.
    SDL_Surface* surface = SDL_SetVideoMode(a->largeur + supplement, a->hauteur, 32, optionsVideo);
    if (surface == nullptr)
    {
        std::fprintf(stderr, "Impossible de charger le mode video: %s\n", SDL_GetError());
        // SDL may have kept the former mode, or lost the window altogether.
        a->ecran = SDL_GetVideoSurface();
        return -1;
    }
    a->ecran = surface;
    return 0;
}

bool verifieAffichageOuvert(const Affichage* a)
{
    return verifieEcranOuvert(a);
}

const char* lisLegendeFenetre()
{
    return titreFenetre;
}

int traceFilAngles(const Affichage* a, const double* angles, Uint32 couleur)
{
    return traceTiges(a, angles, true, couleur);
}

Uint32 lisCouleurFil(const Affichage* a)
{
    return a->couleurFil;
}

bool placeDerniereMasse(const Affichage* a, const double* angles, int* x, int* y)
{
    // The running sums of traceTiges, in the same order, so that the point is the wire's end.
    double xMasse = 0.0;
    double yMasse = 0.0;
    placeDepart(a, &xMasse, &yMasse);
    for (int i = 0; i < a->nombreMasses; ++i)
    {
        xMasse = xMasse + std::cos(angles[i]) * pixelsTige(a, i);
        yMasse = yMasse - std::sin(angles[i]) * pixelsTige(a, i);
    }
    return arrondisCoordonnee(xMasse, x) && arrondisCoordonnee(yMasse, y);
}

// The eight programs' display: the forms without an Affichage.

Affichage* affichageCommun()
{
    return &affichageProgrammes;
}

int initAffichage(int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil)
{
    return initAffichage(&affichageProgrammes, largeurFenetre, hauteurFenetre, nbMasses, longueurFil);
}

int reinitAffichage()
{
    return reinitAffichage(&affichageProgrammes);
}

int filEnRouge()
{
    return filEnRouge(&affichageProgrammes);
}

void arretAffichage()
{
    arretAffichage(&affichageProgrammes);
}

int afficheFilAngles(const double* angles)
{
    return afficheFil(&affichageProgrammes, angles, true);
}

int afficheFilEucli(const double* coordonnees)
{
    return afficheFil(&affichageProgrammes, coordonnees, false);
}

int verifieEtTemporise(double dureeSimulee, double ralenti)
{
    return verifieEtTemporise(&affichageProgrammes, dureeSimulee, ralenti);
}

int gereEvenements()
{
    return gereEvenements(&affichageProgrammes);
}

int AffichageMasses::pause()
{
    return pause(&affichageProgrammes);
}

int priseImage()
{
    return priseImage(&affichageProgrammes);
}
