// fil's options: the table, the readers of each kind of value, --help and --version.

#include "OptionsFil.h"

#include "ArithmetiqueFil.h"  // pi
#include "LectureOptions.h"   // litReelOption, litEntierOption, ecritAideOptionFil
#include "CourbesPage.h"      // grapheDansFenetre: the window's energy plot, key G
#include "DepartFichier.h"    // litDepartFichier: --start
#include "Integrateurs.h"     // integrateursDecrits: the integrators' names and words
#include "OffreSansFenetre.h" // refusSansFenetre, estFichierVideo
#include "Programmes.h" // fil_rk4_10's row: fil's defaults
#include "Stabilite.h"        // croissanceSur, modeLePlusRapide: the long chains' defaults and the warning
#include "Traduction.h"       // traduit: the table's texts and the messages in the user's language

#include <algorithm> // std::all_of: a real list of default values only
#include <cerrno>  // errno, ERANGE
#include <cmath>   // std::isfinite, std::floor, std::log10, std::pow, std::sqrt, std::exp, std::llround
#include <cstdlib> // std::strtod, std::strtol
#include <cstring> // std::strcmp, std::strncmp, std::strlen, std::strchr
#include <string>  // --start's refusals, the texts made from the integrators' table
#include <sys/stat.h> // stat: the CSV is not --start's file

#include "TexteVisible.h" // texteVisible: the user's texts quoted on one line

#ifndef FIL_VERSION
#define FIL_VERSION "1.0.0"
#endif

namespace
{
constexpr Programme parDefaut = programmes[0]; // fil_rk4_10
constexpr double degre = pi / 180.0; // rad

// The command line as read so far. The lists wait for the number of masses, which may come
// after them.
struct Lecture
{
    OptionsFil* options;
    bool methodeChoisie;  // --accelerations was given
    const char* angles;   // text of --angles, or nullptr
    const char* vitesses; // text of --velocities, or nullptr
    bool dureeDonnee;     // --duration, --every and --show only mean something without a window
    bool intervalleDonne;
    bool montreDonne;
    bool integrateurDonne; // --integrator was given
    bool etalementDonne;   // --spread was given
    // Given on the command line (or, but for the masses, by --start's run): not fil's to choose.
    bool massesDonnees = false;
    bool pasDonne = false;
    bool seuilDonne = false;
    bool graviteDonnee = false;
    const char* depart = nullptr; // text of --start, or nullptr
    bool memoireDonnee = false;   // --resumable was given
    // The real pendulums' lists as given (or by --start's run; empty: the default), their values
    // checked as read, their lengths once the number of masses is known.
    std::string longueurs{};
    std::string valeursMasses{};
    std::string frottements{};
    std::string trainees{};
    std::string phases{};
    bool longueursDonnees = false;
    bool valeursMassesDonnees = false;
    bool frottementsDonnes = false;
    bool traineesDonnees = false;
    bool phasesDonnees = false;
    bool entrainementXDonne = false;
    bool entrainementYDonne = false;
    bool pulsationDonnee = false;
};

struct Option
{
    const char* nom;        // "--masses"
    const char* valeur;     // the value's name in --help
    const char* role;       // what it sets, with its unit
    const char* acceptees;  // the accepted values, as --help and the error line say them
    const char* defaut;     // as --help says it
    bool (*lit)(const char* texte, Lecture* lecture); // false: the value is not accepted
    bool sansFenetre;       // an option of the runs without a window, which not every build has
};

// One rule for every number of the command line, which --help states: decimal, an optional sign,
// digits with an optional decimal point, an optional exponent (12, -0.5, +1e-3, 2.5E+2); blanks
// around it are ignored; no hexadecimal, inf or nan. The number's text without its blanks, in
// [*debut, *fin); false when the text is not one (with `entier`, digits only after the sign).
bool decoupeNombre(const char* texte, bool entier, const char** debut, const char** fin)
{
    const auto blanc = [](char c) { return c == ' ' || c == '\t'; };
    const auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
    while (blanc(*texte))
        ++texte;
    *debut = texte;
    const char* p = texte;
    if (*p == '+' || *p == '-')
        ++p;
    int chiffres = 0;
    for (; chiffre(*p); ++p)
        ++chiffres;
    if (!entier && *p == '.')
        for (++p; chiffre(*p); ++p)
            ++chiffres;
    if (chiffres == 0)
        return false;
    if (!entier && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!chiffre(*p))
            return false;
        while (chiffre(*p))
            ++p;
    }
    *fin = p;
    while (blanc(*p))
        ++p;
    return *p == '\0';
}

// The whole of `texte` as a number within [min, max], rounded to the nearest double: one too
// small to have a double of its own (below about 1e-308 in magnitude) is still accepted, as the
// subnormal number or the zero it rounds to; one too large for any double is not.
bool litReel(const char* texte, double min, double max, double* valeur)
{
    const char* debut = nullptr;
    const char* fin = nullptr;
    char nombre[64];
    if (!decoupeNombre(texte, false, &debut, &fin) || fin - debut >= static_cast<long>(sizeof nombre))
        return false;
    std::memcpy(nombre, debut, static_cast<std::size_t>(fin - debut));
    nombre[fin - debut] = '\0';
    errno = 0;
    const double v = std::strtod(nombre, nullptr);
    if (!std::isfinite(v) || v < min || v > max)
        return false;
    *valeur = v;
    return true;
}

bool litEntier(const char* texte, long min, long max, long* valeur)
{
    const char* debut = nullptr;
    const char* fin = nullptr;
    if (!decoupeNombre(texte, true, &debut, &fin))
        return false;
    errno = 0;
    const long v = std::strtol(debut, nullptr, 10);
    if (errno == ERANGE || v < min || v > max)
        return false;
    *valeur = v;
    return true;
}

bool litMasses(const char* texte, Lecture* lecture)
{
    long masses = 0;
    if (!litEntier(texte, 1, massesMax, &masses))
        return false;
    lecture->options->masses = static_cast<int>(masses);
    lecture->massesDonnees = true;
    return true;
}

bool litIntegrateur(const char* texte, Lecture* lecture)
{
    lecture->integrateurDonne = true;
    return integrateurNomme(texte, std::strlen(texte), &lecture->options->integrateur);
}

// Two to comparaisonsMax integrators separated by commas.
bool litComparaison(const char* texte, Lecture* lecture)
{
    OptionsFil* o = lecture->options;
    int nombre = 0;
    for (const char* debut = texte;;)
    {
        const char* virgule = std::strchr(debut, ',');
        const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - debut) : std::strlen(debut);
        if (nombre == comparaisonsMax || !integrateurNomme(debut, longueur, &o->integrateurs[nombre]))
            return false;
        ++nombre;
        if (!virgule)
            break;
        debut = virgule + 1;
    }
    if (nombre < 2)
        return false;
    o->compare = true;
    o->nombreChaines = nombre;
    o->integrateur = o->integrateurs[0];
    return true;
}

// K,DEG: K chains, each one's last angle DEG degrees past the one before.
bool litEtalement(const char* texte, Lecture* lecture)
{
    OptionsFil* o = lecture->options;
    const char* virgule = std::strchr(texte, ',');
    char nombre[32];
    const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - texte) : 0;
    if (virgule == nullptr || longueur >= sizeof nombre)
        return false;
    std::memcpy(nombre, texte, longueur);
    nombre[longueur] = '\0';
    long chaines = 0;
    double ecart = 0.0;
    if (!litEntier(nombre, 2, etalementMax, &chaines) || !litReel(virgule + 1, -360.0, 360.0, &ecart))
        return false;
    lecture->etalementDonne = true;
    o->nombreChaines = static_cast<int>(chaines);
    o->ecartEtalement = ecart * degre;
    return true;
}

bool litMethode(const char* texte, Lecture* lecture)
{
    if (std::strcmp(texte, "dense") == 0)
        lecture->options->methode = MethodeAccelerations::Dense;
    else if (std::strcmp(texte, "linear") == 0)
        lecture->options->methode = MethodeAccelerations::Lineaire;
    else
        return false;
    lecture->methodeChoisie = true;
    return true;
}

bool litPas(const char* texte, Lecture* lecture)
{
    lecture->pasDonne = true;
    return litReel(texte, 1e-6, 0.04, &lecture->options->intervalleTemps);
}

bool litRalenti(const char* texte, Lecture* lecture)
{
    return litReel(texte, 1.0, 1000.0, &lecture->options->ralenti);
}

bool litSeuil(const char* texte, Lecture* lecture)
{
    lecture->seuilDonne = true;
    return litReel(texte, 1e-3, 1e6, &lecture->options->seuilVitesse) ;
}

bool litGravite(const char* texte, Lecture* lecture)
{
    lecture->graviteDonnee = true;
    return litReel(texte, 1e-3, 1e4, &lecture->options->gravite);
}

bool litDepart(const char* texte, Lecture* lecture)
{
    if (*texte == '\0')
        return false;
    lecture->depart = texte; // read once the other options are known
    return true;
}

bool litMemoire(const char* texte, Lecture* lecture)
{
    lecture->memoireDonnee = true;
    lecture->options->memoireCsv = std::strcmp(texte, "yes") == 0;
    return lecture->options->memoireCsv || std::strcmp(texte, "no") == 0;
}

bool litAngles(const char* texte, Lecture* lecture)
{
    lecture->angles = texte;
    return true; // checked once the number of masses is known
}

bool litVitesses(const char* texte, Lecture* lecture)
{
    lecture->vitesses = texte;
    return true;
}

// A list of one value for every rod or one per rod, each in [min, max] and scaled by `echelle`
// after adding `decalage`. False when it has another length or a value is not accepted. With
// valeurs nullptr, only the values are checked, a list of any length up to `masses` accepted.
bool litListe(const char* texte, int masses, double min, double max, double decalage, double echelle,
              double* valeurs)
{
    char morceau[64];
    int nombre = 0;
    const char* debut = texte;
    while (true)
    {
        const char* virgule = std::strchr(debut, ',');
        const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - debut) : std::strlen(debut);
        double v = 0.0;
        if (longueur >= sizeof morceau || nombre >= masses)
            return false;
        std::memcpy(morceau, debut, longueur);
        morceau[longueur] = '\0';
        if (!litReel(morceau, min, max, &v))
            return false;
        if (valeurs != nullptr)
            valeurs[nombre] = (v + decalage) * echelle;
        ++nombre;
        if (!virgule)
            break;
        debut = virgule + 1;
    }
    if (valeurs == nullptr)
        return true;
    if (nombre == 1)
        for (int i = 1; i < masses; ++i)
            valeurs[i] = valeurs[0];
    return nombre == 1 || nombre == masses;
}

// The real pendulums' lists: each value of one for every rod or one per rod, and their ranges.
struct ListeReelle
{
    const char* option;
    double min;
    double max;
    double defaut;                     // the value of a rod the option leaves alone
    std::string Lecture::*texte;       // as given
    bool Lecture::*donnee;             //
    ValeursTiges OptionsFil::*valeurs; // empty while every value is the default
    const char* seule;                 // what a list of one mass accepts
    const char* plusieurs;             // what a list of %d masses accepts
};
const ListeReelle listesReelles[] = {
    {"--lengths", 1e-6, 1e6, 1.0, &Lecture::longueurs, &Lecture::longueursDonnees, &OptionsFil::longueurs,
     "one number from 0.000001 to 1000000",
     "one number or a list of %d numbers separated by commas, each from 0.000001 to 1000000"},
    {"--mass-values", 1e-6, 1e6, 1.0, &Lecture::valeursMasses, &Lecture::valeursMassesDonnees,
     &OptionsFil::valeursMasses, "one number from 0.000001 to 1000000",
     "one number or a list of %d numbers separated by commas, each from 0.000001 to 1000000"},
    {"--joint-friction", 0.0, 1e6, 0.0, &Lecture::frottements, &Lecture::frottementsDonnes,
     &OptionsFil::frottements, "one number from 0 to 1000000",
     "one number or a list of %d numbers separated by commas, each from 0 to 1000000"},
    {"--air-drag", 0.0, 1e6, 0.0, &Lecture::trainees, &Lecture::traineesDonnees, &OptionsFil::trainees,
     "one number from 0 to 1000000", "one number or a list of %d numbers separated by commas, each from 0 to 1000000"},
};

// Every value of a comma list is a number within [min, max], and there are at most massesMax.
bool valeursDansPlage(const char* texte, double min, double max)
{
    return litListe(texte, massesMax, min, max, 0.0, 1.0, nullptr);
}

bool litListeReelle(const char* nom, const char* texte, Lecture* lecture)
{
    for (const ListeReelle& l : listesReelles)
        if (std::strcmp(l.option, nom) == 0)
        {
            lecture->*l.texte = texte;
            lecture->*l.donnee = true;
            return valeursDansPlage(texte, l.min, l.max);
        }
    return false;
}

bool litLongueurs(const char* texte, Lecture* lecture)
{
    return litListeReelle("--lengths", texte, lecture);
}

bool litValeursMasses(const char* texte, Lecture* lecture)
{
    return litListeReelle("--mass-values", texte, lecture);
}

bool litFrottements(const char* texte, Lecture* lecture)
{
    return litListeReelle("--joint-friction", texte, lecture);
}

bool litTrainees(const char* texte, Lecture* lecture)
{
    return litListeReelle("--air-drag", texte, lecture);
}

bool litEntrainementX(const char* texte, Lecture* lecture)
{
    lecture->entrainementXDonne = true;
    return litReel(texte, 0.0, 1000.0, &lecture->options->entrainementX);
}

bool litEntrainementY(const char* texte, Lecture* lecture)
{
    lecture->entrainementYDonne = true;
    return litReel(texte, 0.0, 1000.0, &lecture->options->entrainementY);
}

bool litPulsation(const char* texte, Lecture* lecture)
{
    lecture->pulsationDonnee = true;
    return litReel(texte, 0.0, 1e6, &lecture->options->pulsationEntrainement);
}

// DEG for both axes, or DEG,DEG: x then y.
bool litPhases(const char* texte, Lecture* lecture)
{
    double phases[2] = {0.0, 0.0};
    lecture->phasesDonnees = true;
    lecture->phases = texte;
    if (!litListe(texte, 2, -360.0, 360.0, 0.0, 1.0, phases))
        return false;
    lecture->options->phasesEntrainement[0] = phases[0];
    lecture->options->phasesEntrainement[1] = phases[1];
    return true;
}

// A file name of the runs without a window. One that starts with - would be an option that lost
// its value (fil --csv --masses 2): written ./-name, it is taken.
bool estNomFichier(const char* texte)
{
    return *texte != '\0' && *texte != '-';
}

bool litCsv(const char* texte, Lecture* lecture)
{
    if (!estNomFichier(texte) && std::strcmp(texte, "-") != 0)
        return false;
    lecture->options->csv = texte;
    return true;
}

bool litVideo(const char* texte, Lecture* lecture)
{
    if (!estNomFichier(texte) || !estFichierVideo(texte))
        return false;
    lecture->options->video = texte;
    return true;
}

bool litDuree(const char* texte, Lecture* lecture)
{
    lecture->dureeDonnee = true;
    return litReel(texte, 0.0, 1e6, &lecture->options->duree);
}

bool litIntervalle(const char* texte, Lecture* lecture)
{
    lecture->intervalleDonne = true;
    return litEntier(texte, 1, 1000000000, &lecture->options->intervalleLignes);
}

// The measures of chaos (OptionsChaos.cpp).
bool litLyapunov(const char* texte, Lecture* lecture)
{
    return litExposantsChaos(texte, &lecture->options->chaos);
}
bool litIntervalleLyapunov(const char* texte, Lecture* lecture)
{
    return litIntervalleChaos(texte, &lecture->options->chaos);
}
bool litCsvLyapunov(const char* texte, Lecture* lecture)
{
    return litCsvExposantsChaos(texte, &lecture->options->chaos);
}
bool litSection(const char* texte, Lecture* lecture)
{
    return litSectionChaos(texte, &lecture->options->chaos);
}
bool litCsvSection(const char* texte, Lecture* lecture)
{
    return litCsvSectionChaos(texte, &lecture->options->chaos);
}

// "readout", "trail", both separated by a comma (in either order), or "none".
bool litMontre(const char* texte, Lecture* lecture)
{
    OptionsFil* o = lecture->options;
    lecture->montreDonne = true;
    o->mesures = o->trace = false;
    if (std::strcmp(texte, "none") == 0)
        return true;
    for (const char* debut = texte;;)
    {
        const char* virgule = std::strchr(debut, ',');
        const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - debut) : std::strlen(debut);
        if (longueur == 7 && std::strncmp(debut, "readout", 7) == 0)
            o->mesures = true;
        else if (longueur == 5 && std::strncmp(debut, "trail", 5) == 0)
            o->trace = true;
        else
            return false;
        if (!virgule)
            return true;
        debut = virgule + 1;
    }
}

// The texts of the options that list the integrators, made from their table (integrateurs.def).
// The integrators' names, those whose steps take an acceleration method (or not) or all, each
// followed by its --help words when asked.
std::string nomsIntegrateurs(int accelerations, const char* derniere, bool avecAide = false)
{
    return listeIntegrateurs(
        [&](const DescriptionIntegrateur& d) {
            if (accelerations >= 0 && d.accelerations != (accelerations == 1))
                return std::string();
            return avecAide ? std::string(d.nom) + " (" + d.aide + ")" : std::string(d.nom);
        },
        derniere);
}

// --resumable's list of the memories: the integrators that share one's words named together.
std::string memoiresIntegrateurs()
{
    std::string texte;
    for (int i = 0; i < nombreIntegrateurs; ++i)
    {
        const char* aide = integrateursDecrits[i].aideMemoire;
        bool deja = false;
        for (int j = 0; j < i; ++j)
            deja = deja || std::strcmp(integrateursDecrits[j].aideMemoire, aide) == 0;
        if (*aide == '\0' || deja)
            continue;
        const std::string noms = listeIntegrateurs(
            [aide](const DescriptionIntegrateur& d) {
                return std::strcmp(d.aideMemoire, aide) == 0 ? std::string(d.nom) : std::string();
            },
            " and ");
        texte += (texte.empty() ? "" : "; ") + noms + ": " + aide;
    }
    return texte;
}

const std::string roleIntegrateur = "time integrator: " + nomsIntegrateurs(-1, " or ", true);
const std::string accepteesIntegrateur = nomsIntegrateurs(-1, " or ");
const std::string roleAccelerations =
    "how " + nomsIntegrateurs(1, " and ") + " compute the angular accelerations (" +
    nomsIntegrateurs(0, " and ") +
    " need neither): the N x N system of motion by Gaussian elimination, as the eight programs do (its "
    "cost grows as N^3; at most 200 masses), or through the rods' tensions, a tridiagonal system (cost "
    "growing as N)";
const std::string accepteesComparaison =
    "2 to 8 of " + nomsIntegrateurs(-1, " and ") + ", separated by commas";
const std::string roleMemoire =
    "with --csv, yes adds to every row the integrator's memory beyond the angles and velocities (" +
    memoiresIntegrateurs() +
    "), after the other columns, so that --start continues the run from any row bit for bit";
static_assert(comparaisonsMax == 8, "--compare's accepted values say 8");

// --help and --version take no value; they are handled before the table's readers.
const Option options[] = {
    {"--masses", "N", "number of masses, hence of rods", "an integer from 1 to 100000", "10", litMasses, false},
    {"--integrator", "NAME", roleIntegrateur.c_str(), accepteesIntegrateur.c_str(),
     "four-stage up to 20 masses, rattle above (see Long chains)",
     litIntegrateur, false},
    {"--accelerations", "METHOD", roleAccelerations.c_str(),
     "dense or linear", "dense up to 20 masses, linear above", litMethode, false},
    {"--step", "SECONDS", "time step, in s", "a number from 0.000001 to 0.04",
     "0.001 up to 20 masses; above, 0.001 or, when smaller, 1.9 / sqrt(4 N g) rounded down to two digits (see Long "
     "chains)",
     litPas, false},
    {"--slowdown", "FACTOR", "slow-down of the animation against the wall clock", "a number from 1 to 1000", "3",
     litRalenti, false},
    {"--threshold", "RAD_PER_S", "a run stops when an angular velocity passes it, in rad/s",
     "a number from 0.001 to 1000000",
     "628.3185307179587 (200 pi) up to 20 masses; above, the larger of that and sqrt(4 E + 2 g N (N + 1)) rounded "
     "up to two digits, the fastest a rod can spin with the chain's starting energy E (see Long chains)",
     litSeuil, false},
    {"--gravity", "M_PER_S2",
     "gravity, in m/s^2 with the rod lengths in metres (with rods of 1 m, the same number as gravity divided by "
     "the rod length, in s^-2)",
     "a number from 0.001 to 10000", "98.1", litGravite, false},
    {"--angles", "DEG[,DEG...]",
     "starting angles in degrees from the downward vertical, counter-clockwise on screen (0: hanging, 90: "
     "horizontal to the right, as the eight programs start), one for every rod or one per rod from the pivot out",
     "one number or a list of N numbers separated by commas, each from -360 to 360", "90", litAngles, false},
    {"--velocities", "DEG_PER_S[,...]", "starting angular velocities in degrees per second, counter-clockwise, one "
                                        "for every rod or one per rod",
     "one number or a list of N numbers separated by commas, each from -36000 to 36000", "0", litVitesses, false},
    {"--lengths", "M[,M...]", "the rods' lengths in metres, one for every rod or one per rod from the pivot out",
     "one number or a list of N numbers separated by commas, each from 0.000001 to 1000000", "1", litLongueurs,
     false},
    {"--mass-values", "KG[,KG...]",
     "the masses in kilograms, one for every mass or one per mass from the pivot out; when they differ, the "
     "window draws each mass as a dot whose area grows with it",
     "one number or a list of N numbers separated by commas, each from 0.000001 to 1000000", "1",
     litValeursMasses, false},
    {"--joint-friction", "C[,C...]",
     "viscous friction of each joint (the pivot's, then each between two rods), in N m s: a torque of -C times "
     "the rods' relative angular velocity",
     "one number or a list of N numbers separated by commas, each from 0 to 1000000", "0", litFrottements,
     false},
    {"--air-drag", "B[,B...]", "linear air drag of each mass, in kg/s: a force of -B times its velocity",
     "one number or a list of N numbers separated by commas, each from 0 to 1000000", "0", litTrainees,
     false},
    {"--drive-x", "AMPLITUDE",
     "the pivot's horizontal drive, in m: x = AMPLITUDE cos(omega t + phase x); needs --drive-omega",
     "a number from 0 to 1000", "0", litEntrainementX, false},
    {"--drive-y", "AMPLITUDE",
     "the pivot's vertical drive, in m: y = AMPLITUDE cos(omega t + phase y); needs --drive-omega",
     "a number from 0 to 1000", "0", litEntrainementY, false},
    {"--drive-omega", "RAD_PER_S", "the drive's angular frequency omega, in rad/s", "a number from 0 to 1000000",
     "0", litPulsation, false},
    {"--drive-phase", "DEG[,DEG]", "the drive's phases in degrees, x then y (one number for both)",
     "one number, or two separated by a comma, each from -360 to 360", "0", litPhases, false},
    {"--start", "FILE[@SECONDS]",
     "the start read from a file instead of --angles and --velocities: a run written by fil --csv, its last row or "
     "the row at SECONDS, whose masses, integrator, accelerations, step, threshold and gravity apply unless given "
     "here, the simulated time counting on from the row's; or a plain list of N angles, then optionally N angular "
     "velocities, as --angles and --velocities take them, separated by spaces, commas or line ends (N: --masses, "
     "or the count). A regular file only, its numbers as the rule below has them; a CSV's lines of at most 32 MiB "
     "each, a plain list of at most 64 MiB",
     "a file name, with @SECONDS for a CSV's row at that time", "none: --angles and --velocities", litDepart,
     false},
    {"--compare", "LIST",
     "one chain per integrator of the list, all from the same start, drawn together in distinct colours (the "
     "first in black); E shows each chain's energy line in its colour, and a chain that runs away or whose "
     "system is not solved stops alone",
     accepteesComparaison.c_str(), "none: one chain", litComparaison,
     false},
    {"--spread", "K,DEG",
     "K chains whose starts differ by DEG degrees in the last rod's angle (chain k's is the start's + k DEG), "
     "their colours graded from the first (black) to the last, to see how the motion depends on its start",
     "an integer from 2 to 100, a comma, and a number from -360 to 360", "none: one chain", litEtalement, false},
    {"--csv", "FILE", "run without a window and write the run as CSV to FILE (- for the standard output): "
                      "parameters, then time, angles, angular velocities and energies, one row per --every steps",
     "a file name, or - (a name that starts with - is written ./-name)", "none: the window opens", litCsv, true},
    {"--video", "FILE", "run without a window and write the animation to FILE, the frames the window shows at 25 per "
                        "second of wall-clock time; the format follows the extension: .mp4 (H.264), .gif, .mkv "
                        "(lossless FFV1); needs the ffmpeg program",
     "a file name ending in .mp4, .gif or .mkv (one that starts with - is written ./-name)", "none: the window opens",
     litVideo, true},
    {"--duration", "SECONDS", "simulated time of a run without a window, in s, rounded to a whole number of steps",
     "a number from 0 to 1000000", "10", litDuree, true},
    {"--every", "STEPS", "steps between two rows of the CSV, whose last row is always the state the run ends in",
     "an integer from 1 to 1000000000", "1", litIntervalle, true},
    {"--resumable", "yes|no", roleMemoire.c_str(),
     "yes or no", "no", litMemoire, true},
    {"--show", "WHAT", "what the video draws besides the wire: the energy readout, the trail of the last mass",
     "none, readout, trail or readout,trail", "none", litMontre, true},
    {"--lyapunov", "K",
     "the K largest Lyapunov exponents of the run (1/s), by tangent copies of the chain re-orthonormalised every "
     "--lyapunov-every steps; the window's readout (E) shows the largest, and their final values go to the "
     "standard error stream",
     "an integer from 1 to 2 N, only 1 above 20 masses", "none", litLyapunov, true},
    {"--lyapunov-every", "STEPS", "steps between two re-orthonormalisations of the Lyapunov vectors",
     "an integer from 1 to 1000000", "10", litIntervalleLyapunov, true},
    {"--lyapunov-csv", "FILE",
     "with --csv, the running Lyapunov estimates written to FILE, one row per re-orthonormalisation: t, lyap_1 ... "
     "lyap_K",
     "a file name, or -", "none", litCsvLyapunov, true},
    {"--section", "ROD,DEG,DIRECTION",
     "with --csv and --section-csv, a Poincare section: the states where rod ROD (1 at the pivot) crosses the angle DEG "
     "(as --angles, modulo 360) with its angle increasing, decreasing or either",
     "an integer from 1 to N, a number from -360 to 360 and increasing, decreasing or both, separated by commas",
     "none", litSection, true},
    {"--section-csv", "FILE",
     "the section's crossings written to FILE: t, theta_1 ... theta_N (rad), omega_1 ... omega_N (rad/s)",
     "a file name, or -", "none", litCsvSection, true},
};

void ecritErreur(std::FILE* erreurs, const char* option, const char* valeur, const char* acceptees)
{
    std::fprintf(erreurs, traduit("fil: %s: '%s' is not accepted; accepted: %s.\n"), option,
                 texteVisible(valeur).c_str(), traduit(acceptees));
}

// What a list of --angles (else --velocities) accepts for a chain of `masses`: the N of the
// table's text told as the number it is.
const char* accepteesListe(bool angles, int masses, char (*texte)[200])
{
    if (masses == 1)
        std::snprintf(*texte, sizeof *texte, "%s",
                      angles ? traduit("one number from -360 to 360") : traduit("one number from -36000 to 36000"));
    else
        std::snprintf(*texte, sizeof *texte,
                      angles ? traduit("one number or a list of %d numbers separated by commas, each from -360 to 360")
                             : traduit("one number or a list of %d numbers separated by commas, each from -36000 to "
                                       "36000"),
                      masses);
    return *texte;
}

const char* acceptees(const char* nom)
{
    for (const Option& o : options)
        if (std::strcmp(o.nom, nom) == 0)
            return o.acceptees;
    return "";
}

// The lists, now that the number of masses is known. The angles count from the downward
// vertical; the chain's own angles from the horizontal, hence the 90 degrees taken off.
bool litListes(const Lecture& lecture, std::FILE* erreurs)
{
    OptionsFil* o = lecture.options;
    const char* angles = lecture.angles ? lecture.angles : "90";
    const char* vitesses = lecture.vitesses ? lecture.vitesses : "0";
    o->angles.assign(static_cast<std::size_t>(o->masses), 0.0);
    o->vitesses.assign(static_cast<std::size_t>(o->masses), 0.0);
    if (!litListe(angles, o->masses, -360.0, 360.0, -90.0, degre, o->angles.data()))
    {
        char texte[200];
        ecritErreur(erreurs, "--angles", angles, accepteesListe(true, o->masses, &texte));
        return false;
    }
    if (!litListe(vitesses, o->masses, -36000.0, 36000.0, 0.0, degre, o->vitesses.data()))
    {
        char texte[200];
        ecritErreur(erreurs, "--velocities", vitesses, accepteesListe(false, o->masses, &texte));
        return false;
    }
    return true;
}

const Option* optionNommee(const char* nom)
{
    for (const Option& o : options)
        if (std::strcmp(o.nom, nom) == 0)
            return &o;
    return nullptr;
}

// The settings of a run's first line, each read by the option that the command line would give
// it, and the mark that the command line gave that option.
const struct
{
    const char* cle;
    const char* option;
    bool Lecture::*donne;
} reglagesRun[] = {{"integrator", "--integrator", &Lecture::integrateurDonne},
                   {"accelerations", "--accelerations", &Lecture::methodeChoisie},
                   {"step_s", "--step", &Lecture::pasDonne},
                   {"threshold_rad_s", "--threshold", &Lecture::seuilDonne},
                   {"gravity_s-2", "--gravity", &Lecture::graviteDonnee},
                   {"lengths_m", "--lengths", &Lecture::longueursDonnees},
                   {"mass_values_kg", "--mass-values", &Lecture::valeursMassesDonnees},
                   {"joint_friction_N_m_s", "--joint-friction", &Lecture::frottementsDonnes},
                   {"air_drag_kg_s", "--air-drag", &Lecture::traineesDonnees},
                   {"drive_x_m", "--drive-x", &Lecture::entrainementXDonne},
                   {"drive_y_m", "--drive-y", &Lecture::entrainementYDonne},
                   {"drive_omega_rad_s", "--drive-omega", &Lecture::pulsationDonnee},
                   {"drive_phase_deg", "--drive-phase", &Lecture::phasesDonnees}};

// One setting of a run's first line: checked by its option's reader as if it were given on the
// command line (a file whose step_s=0 is as wrong as --step 0), and applied where the command
// line says nothing. False with the reason when it is not accepted.
bool appliqueReglage(const std::string& cle, const std::string& valeur, Lecture* lecture, std::string* raison)
{
    for (const auto& r : reglagesRun)
    {
        if (cle != r.cle)
            continue;
        const Option* option = optionNommee(r.option);
        OptionsFil essai = *lecture->options;
        Lecture brouillon = *lecture;
        brouillon.options = &essai;
        if (!option->lit(valeur.c_str(), &brouillon))
        {
            char texte[512];
            std::snprintf(texte, sizeof texte, traduit("its first line's %s=%s is not accepted (%s: %s)"), r.cle,
                          texteVisible(valeur.c_str()).c_str(), r.option, traduit(option->acceptees));
            *raison = texte;
            return false;
        }
        const bool compare = std::strcmp(r.option, "--integrator") == 0 && lecture->options->compare;
        if (!(lecture->*r.donne) && !compare)
            option->lit(valeur.c_str(), lecture);
    }
    return true;
}

// What a run of fil --csv said of itself applies where the command line says nothing.
bool appliqueRun(const DepartFichier& d, Lecture* lecture, std::string* raison)
{
    OptionsFil* o = lecture->options;
    for (const auto& [cle, valeur] : d.reglages)
        if (!appliqueReglage(cle, valeur, lecture, raison))
            return false;
    Integrateur integrateur = Integrateur::QuatreEtapes;
    const bool nomme = integrateurNomme(d.integrateur.c_str(), d.integrateur.size(), &integrateur);
    if (d.memoire.empty())
        return true;
    if (!nomme || static_cast<long>(d.memoire.size()) != memoireIntegrateur(integrateur, d.masses))
    {
        *raison =
            traduit("its memory columns are not those of its integrator, ") + texteVisible(d.integrateur.c_str());
        return false;
    }
    o->memoire = d.memoire;
    o->integrateurMemoire = integrateur;
    return true;
}

// The start from --start's file: its angles and velocities, and what its run says of itself.
bool litFichierDepart(Lecture* lecture, double* tempsDepart, std::FILE* erreurs)
{
    OptionsFil* o = lecture->options;
    if (lecture->angles != nullptr || lecture->vitesses != nullptr)
    {
        std::fprintf(erreurs, traduit("fil: %s: not with --start, whose file gives the start.\n"),
                     lecture->angles != nullptr ? "--angles" : "--velocities");
        return false;
    }
    DepartFichier d;
    std::string raison;
    if (!litDepartFichier(lecture->depart, lecture->massesDonnees ? o->masses : 0, &d, &raison) ||
        (d.csv && !appliqueRun(d, lecture, &raison)))
    {
        std::fprintf(erreurs, traduit("fil: --start: '%s' is not accepted: %s; accepted: %s.\n"),
                     texteVisible(lecture->depart).c_str(), raison.c_str(), traduit(acceptees("--start")));
        return false;
    }
    // The CSV is made empty when it opens: the file the start came from would be lost.
    struct stat etat;
    if (o->csv != nullptr && ::stat(o->csv, &etat) == 0 && etat.st_dev == d.appareil && etat.st_ino == d.noeud)
    {
        std::fprintf(erreurs,
                     traduit("fil: --csv: '%s' is the file that --start reads; write the run to another file.\n"),
                     texteVisible(o->csv).c_str());
        return false;
    }
    o->masses = d.masses;
    o->angles.assign(d.angles.begin(), d.angles.end());
    o->vitesses.assign(d.vitesses.begin(), d.vitesses.end());
    *tempsDepart = d.temps;
    o->dissipeeDepart = d.dissipee;
    o->travailDepart = d.travail;
    return true;
}

// The start: --start's file, or the lists.
bool litDebut(Lecture* lecture, double* tempsDepart, std::FILE* erreurs)
{
    *tempsDepart = 0.0;
    return lecture->depart != nullptr ? litFichierDepart(lecture, tempsDepart, erreurs) : litListes(*lecture, erreurs);
}

// The real pendulums' lists, now that the number of masses is known, and a drive that moves.
bool litListesReelles(const Lecture& lecture, std::FILE* erreurs)
{
    OptionsFil* o = lecture.options;
    const std::size_t n = static_cast<std::size_t>(o->masses);
    for (const ListeReelle& l : listesReelles)
    {
        ValeursTiges* valeurs = &(o->*l.valeurs);
        valeurs->clear();
        if (!(lecture.*l.donnee))
            continue;
        valeurs->assign(n, 0.0);
        if (!litListe((lecture.*l.texte).c_str(), o->masses, l.min, l.max, 0.0, 1.0, valeurs->data()))
        {
            char texte[200];
            if (o->masses == 1)
                std::snprintf(texte, sizeof texte, "%s", traduit(l.seule));
            else
                std::snprintf(texte, sizeof texte, traduit(l.plusieurs), o->masses);
            ecritErreur(erreurs, l.option, (lecture.*l.texte).c_str(), texte);
            return false;
        }
        if (std::all_of(valeurs->begin(), valeurs->end(), [&l](double v) { return v == l.defaut; }))
            valeurs->clear();
    }
    if ((o->entrainementX != 0.0 || o->entrainementY != 0.0) && o->pulsationEntrainement == 0.0)
    {
        std::fprintf(erreurs, traduit("fil: %s: a drive needs --drive-omega above 0.\n"),
                     o->entrainementX != 0.0 ? "--drive-x" : "--drive-y");
        return false;
    }
    return true;
}

// The method, now that the number of masses is known.
bool choisitMethode(const Lecture& lecture, std::FILE* erreurs)
{
    OptionsFil* o = lecture.options;
    if (!lecture.methodeChoisie)
        o->methode = o->masses > massesMaxDenseParDefaut ? MethodeAccelerations::Lineaire : MethodeAccelerations::Dense;
    if (o->methode == MethodeAccelerations::Dense && o->masses > massesMaxDense)
    {
        std::fprintf(erreurs,
                     traduit("fil: --masses: '%d' is not accepted with --accelerations dense; accepted: an integer "
                             "from 1 to %d.\n"),
                     o->masses, massesMaxDense);
        return false;
    }
    return true;
}

void ecritAideDe(std::FILE* sortie, const Option& o, const char* defaut)
{
    std::fprintf(sortie, traduit("  %s %s\n      %s.\n      Accepted: %s. Default: %s.\n"), o.nom, o.valeur,
                 traduit(o.role), traduit(o.acceptees), traduit(defaut));
}

// The rules that hold across options: numbers, file names, the options that go together, how a
// run without a window ends, and the language.
void ecritAideSuite(std::FILE* sortie)
{
    std::fputs(traduit("Numbers: decimal, with an optional sign, decimal point and exponent (12, -0.5, 1e-3,\n"
                       "+2.5E+2), blanks around them ignored; no hexadecimal, inf or nan. Each is rounded to the\n"
                       "nearest double: one too small for a double of its own (below about 1e-308) is taken as the\n"
                       "subnormal number or the zero it rounds to. A file name that starts with - is written\n"
                       "./-name: given after --csv or --video, -name would be an option that lost its value.\n"),
               sortie);
    std::fputs(traduit("Together: --csv or --video (not both) runs without a window; --duration goes with either,\n"
                       "--every and --resumable only with --csv, --show only with --video. --compare goes with\n"
                       "neither --integrator nor --spread, --start with neither --angles nor --velocities. Any\n"
                       "other mix is refused with one line and status 64.\n"),
               sortie);
    std::fputs(traduit("Without a window, SIGINT (Ctrl+C), SIGTERM or SIGHUP stops the run at the next step with\n"
                       "status 128 + the signal and one line: the CSV then ends on the row of the state reached,\n"
                       "the video is not made. A CSV's last row is always the state the run ends in, and its first\n"
                       "line gives the duration and its number of steps. A video is written beside its file as\n"
                       "FILE.XXXXXX.part and takes its place only once ffmpeg has finished it and ffprobe counts\n"
                       "every frame in it: after any failure the file is as it was. A CSV sent to a pipe whose\n"
                       "reader has gone ends fil quietly, as SIGPIPE ends the tools of a pipeline.\n"),
               sortie);
    std::fputs(traduit("Language: English, or French when LANGUAGE, LC_ALL, LC_MESSAGES or LANG asks for it\n"
                       "(LANGUAGE=fr fil --help).\n"),
               sortie);
}

void ecritAide(std::FILE* sortie)
{
    std::fputs(traduit("Usage: fil [OPTION]...\n"
                 "Animates a chain of N equal masses on rigid rods of equal length hinged in the middle of a\n"
                 "500 x 500 window, with the parameters chosen here. Masses and rod lengths count as 1\n"
                 "unless set (see Real pendulums).\n"
                 "Options (--option VALUE or --option=VALUE):\n"),
               sortie);
    for (const Option& o : options)
        ecritAideDe(sortie, o, o.defaut);
    std::fputs(traduit("  --no-mouse\n      the window ignores the mouse (see Mouse below).\n"), sortie);
    std::fputs(traduit("  --help\n      this text.\n"
                 "  --version\n      the program's version.\n"
                 "Keys: Enter starts and pauses, Escape quits, Delete goes back to the start, Space in a pause\n"
                 "saves the window as fil_de_<N>_masses_<date>_<time>.bmp; E shows or hides the energy readout\n"
                 "and T the trail of the last mass (the caption names them).\n"),
               sortie);
    if (grapheDansFenetre())
        std::fputs(traduit("G widens the window to 1000 x 500 and plots beside the chain, over the simulated time, the\n"
                           "total's relative change dE/Eg of each chain in its colour and, for one chain, the kinetic,\n"
                           "potential and total energies; G again gives back the 500 x 500 window.\n"),
                   sortie);
    std::fputs(traduit("Readout: energies per unit mass and squared rod length, in s^-2: kinetic, potential (zero\n"
                 "with every rod horizontal) and total, and the total's change since the start divided by\n"
                 "g N (N + 1) / 2, the potential drop from the horizontal chain to the hanging one.\n"
                 "Several chains (--compare, --spread): the readout adds one line per chain, its name and\n"
                 "dE/Eg in its colour; the CSV has one group of columns per chain (chain1_theta_1, ...), and\n"
                 "a chain's columns read nan once it has stopped; a run without a window stops when every\n"
                 "chain has, with status 1 when a system of any of them was not solved, else 3.\n"
                 "Exit status: 0, 1 after a linear system that could not be solved, 2 when the window\n"
                 "could not be opened, 64 for a command line that is not accepted. Without a window\n"
                 "(--csv, --video): 0 when the whole duration was written, 1 when a linear system was not\n"
                 "solved or rattle and rattle4 did not hold the rods' lengths (the rows end at the step\n"
                 "before), 3 when an angular velocity passed the\n"
                 "threshold (the last row is that state), 74 when the output could not be written or\n"
                 "ffmpeg could not make the video; each with one line on the standard error stream.\n"
                 "Long chains: up to 20 masses fil takes the eight programs' four-stage scheme and step of\n"
                 "1 ms (fil alone runs fil_rk4_10's chain, on its own sine and cosine). Above, it takes rattle,\n"
                 "a step of 1 ms or, from about 9200\n"
                 "masses at g = 98.1, 1.9 / sqrt(4 N g) rounded down to two digits, and a threshold that only\n"
                 "a numerical runaway can pass. Near rest, a chain's fastest mode has omega = sqrt(4 N g):\n"
                 "rattle holds it for ever while omega h < 2, whereas the four-stage scheme lets it grow at\n"
                 "every step (by about 0.015 (omega h)^4) and, at 1 ms, runs away within seconds from 500\n"
                 "masses on. The CSV's first line then names what fil picked (picked=integrator,step,\n"
                 "threshold) and that omega (fastest_mode_rad_s=). An integrator or step given here (or by\n"
                 "--start's run) that would let that mode grow more than tenfold over the run (--duration,\n"
                 "or 10 minutes in the window) gets one warning line on the standard error stream naming a\n"
                 "step or an integrator that would not; the run goes on.\n"),
               sortie);
    std::fputs(traduit("Real pendulums: --lengths, --mass-values, --joint-friction, --air-drag and the drive's\n"
                       "options make the chain a real one, in metres, kilograms and seconds, --gravity in m/s^2.\n"
                       "The window scales it so that its whole length and the drive's reach fit as the unit chain\n"
                       "does, draws the pivot where the drive has it and, when the masses differ, each mass as a\n"
                       "dot whose area grows with it. Its energies are in joules, in the lab's frame. With\n"
                       "friction, drag or a drive the readout (E) and the plot (G) add D, the energy that friction\n"
                       "and drag have taken since the start, and Wd, the work the drive has done, and the relative\n"
                       "change is that of E + D - Wd; the CSV has them as the columns dissipated and drive_work\n"
                       "after the energies. The CSV's first line names these options' values when they are not\n"
                       "their defaults, and --start takes them back, with D and Wd; the chains of --compare and\n"
                       "--spread all have them. A drive's amplitude without --drive-omega is refused.\n"),
               sortie);
    std::fputs(traduit("Mouse, in the window: in a pause, press on a mass (or a few pixels from it) and drag it;\n"
                       "the rods from the pivot to it bend as little as they can, those beyond it follow without\n"
                       "turning, and on release that shape, at rest, is the new start: Enter starts from it,\n"
                       "Delete comes back to it, and Delete again to the start the options give. While the chains\n"
                       "move, press on a mass to hold it: a stiff spring pulls it toward the pointer within each\n"
                       "step until the button is released, and the chain flies on; the readout (E) then adds W,\n"
                       "the work the hand has done since the start, and E - W stays as the integrator keeps the\n"
                       "energy. With several chains the same mass of every chain is taken.\n"),
               sortie);
    ecritAideSuite(sortie);
}

void ecritInconnue(std::FILE* erreurs, const char* argument)
{
    std::fprintf(erreurs, traduit("fil: unknown option '%s'; accepted:"), texteVisible(argument).c_str());
    for (const Option& o : options)
        std::fprintf(erreurs, " %s,", o.nom);
    std::fprintf(erreurs, " --no-mouse, --help, --version.\n");
}

const Option* chercheOption(const char* argument, const char** valeurJointe)
{
    for (const Option& o : options)
    {
        const std::size_t longueur = std::strlen(o.nom);
        if (std::strncmp(argument, o.nom, longueur) != 0)
            continue;
        if (argument[longueur] == '\0')
        {
            *valeurJointe = nullptr;
            return &o;
        }
        if (argument[longueur] == '=')
        {
            *valeurJointe = argument + longueur + 1;
            return &o;
        }
    }
    return nullptr;
}

void metDefauts(OptionsFil* o)
{
    o->masses = parDefaut.masses;
    o->integrateur = parDefaut.integrateur;
    o->intervalleTemps = intervalleTempsProgrammes;
    o->ralenti = parDefaut.ralenti;
    o->seuilVitesse = parDefaut.seuilVitesse;
    o->gravite = graviteProgrammes;
    o->methode = MethodeAccelerations::Dense; // until the number of masses is known
    o->csv = nullptr;
    o->video = nullptr;
    o->duree = 10.0;
    o->intervalleLignes = 1;
    o->mesures = false;
    o->trace = false;
    o->nombreChaines = 1;
    o->compare = false;
    o->ecartEtalement = 0.0;
    o->sansSouris = false;
    o->angles.clear();
    o->vitesses.clear();
    o->memoire.clear();
    o->integrateurMemoire = Integrateur::QuatreEtapes;
    o->pasDepart = 0;
    o->dissipeeDepart = 0.0;
    o->travailDepart = 0.0;
    o->integrateurChoisi = false;
    o->pasChoisi = false;
    o->seuilChoisi = false;
    o->memoireCsv = false;
    metDefautsChaos(&o->chaos);
    o->longueurs.clear();
    o->valeursMasses.clear();
    o->frottements.clear();
    o->trainees.clear();
    o->entrainementX = 0.0;
    o->entrainementY = 0.0;
    o->pulsationEntrainement = 0.0;
    o->phasesEntrainement[0] = 0.0;
    o->phasesEntrainement[1] = 0.0;
}

// x > 0 rounded to two significant digits, down or up: m / 10^k with m from 10 to 99, a
// division by a power of ten that is exact as a double for the steps and thresholds here.
double arrondiDeuxChiffres(double x, bool versLeHaut)
{
    const int k = 1 - static_cast<int>(std::floor(std::log10(x)));
    const double echelle = std::pow(10.0, std::abs(k));
    const double m = k >= 0 ? x * echelle : x / echelle;
    const double arrondi = versLeHaut ? std::ceil(m) : std::floor(m);
    return k >= 0 ? arrondi / echelle : arrondi * echelle;
}

// Chains longer than the eight programs': rattle, a step at which it holds the fastest mode with
// a margin, and a threshold above anything the chain's energy allows, so that only a numerical
// runaway ends a run (--help's Long chains). A rod i > 0 spins at |om_i| = |v_i - v_(i-1)| <=
// 2 sqrt(T) for a kinetic energy T, and T <= E - V_min = E + g N (N + 1) / 2.
void choisitDefautsLongues(Lecture* lecture)
{
    OptionsFil* o = lecture->options;
    const int n = o->masses;
    if (n <= massesMaxDenseParDefaut)
        return;
    if (!lecture->integrateurDonne && !o->compare)
    {
        o->integrateur = Integrateur::Rattle;
        o->integrateurChoisi = true;
    }
    if (!lecture->pasDonne)
    {
        const double pas = omegaHParDefaut / modeLePlusRapide(n, o->gravite);
        o->intervalleTemps = pas < intervalleTempsProgrammes ? arrondiDeuxChiffres(pas, false) : intervalleTempsProgrammes;
        o->pasChoisi = true;
    }
    if (!lecture->seuilDonne)
    {
        const double energie = calculeEnergies(n, o->gravite, o->angles.data(), o->vitesses.data()).totale;
        const double plusRapide = std::sqrt(std::fmax(0.0, 4 * energie + 2 * o->gravite * n * (n + 1.0)));
        o->seuilVitesse =
            plusRapide > parDefaut.seuilVitesse ? arrondiDeuxChiffres(plusRapide, true) : parDefaut.seuilVitesse;
        o->seuilChoisi = true;
    }
}

// A chain that continues a run counts its steps from that run's, for its simulated time.
void comptePasDepart(double tempsDepart, OptionsFil* o)
{
    o->pasDepart = static_cast<long>(std::llround(tempsDepart / o->intervalleTemps));
}

bool tientTous(const Integrateur* integrateurs, int nombre, const OptionsFil& o, double pas, double duree)
{
    for (int k = 0; k < nombre; ++k)
        if (!(croissanceSur(integrateurs[k], o.masses, o.gravite, pas, duree) <= croissanceTolere))
            return false;
    return true;
}

// The largest step, down to 0.000001 s, at which every one of the integrators holds the chain
// (their growth rises with the step), rounded down to two digits; 0 when none does.
double pasQuiTient(const Integrateur* integrateurs, int nombre, const OptionsFil& o, double duree)
{
    double bas = 1e-6;
    double haut = o.intervalleTemps;
    if (!tientTous(integrateurs, nombre, o, bas, duree))
        return 0.0;
    for (int k = 0; k < 60; ++k)
    {
        const double milieu = std::sqrt(bas * haut);
        (tientTous(integrateurs, nombre, o, milieu, duree) ? bas : haut) = milieu;
    }
    const double arrondi = arrondiDeuxChiffres(bas, false);
    return tientTous(integrateurs, nombre, o, arrondi, duree) && arrondi >= 1e-6 ? arrondi : bas;
}

// An integrator and a step chosen on the command line (or by --start's run) that cannot hold the
// chain for the run: one warning line, with a step and an integrator that can.
void avertit(const Lecture& lecture, std::FILE* erreurs)
{
    const OptionsFil& o = *lecture.options;
    if (!lecture.integrateurDonne && !lecture.pasDonne && !o.compare)
        return;
    const double duree = o.csv != nullptr || o.video != nullptr ? o.duree : dureeFenetre;
    const int nombre = o.compare ? o.nombreChaines : 1;
    const Integrateur* choisis = o.compare ? o.integrateurs : &o.integrateur;
    Integrateur faibles[comparaisonsMax];
    int nombreFaibles = 0;
    double pire = 0.0;
    std::string noms;
    for (int k = 0; k < nombre; ++k)
    {
        const double croissance = croissanceSur(choisis[k], o.masses, o.gravite, o.intervalleTemps, duree);
        bool deja = false;
        for (int j = 0; j < nombreFaibles; ++j)
            deja = deja || faibles[j] == choisis[k];
        if (croissance <= croissanceTolere || deja)
            continue;
        noms += (nombreFaibles > 0 ? traduit(" and ") : "") + std::string(nomIntegrateur(choisis[k]));
        faibles[nombreFaibles++] = choisis[k];
        pire = std::fmax(pire, croissance);
    }
    if (nombreFaibles == 0)
        return;
    std::string remedes;
    char texte[96];
    const double pas = pasQuiTient(faibles, nombreFaibles, o, duree);
    if (pas > 0.0)
    {
        std::snprintf(texte, sizeof texte, "--step %g", pas);
        remedes = texte;
    }
    for (Integrateur autre : {Integrateur::Rattle, Integrateur::RK4Classique})
    {
        bool faible = false;
        for (int j = 0; j < nombreFaibles; ++j)
            faible = faible || faibles[j] == autre;
        if (faible || !tientTous(&autre, 1, o, o.intervalleTemps, duree))
            continue;
        remedes += (remedes.empty() ? "" : traduit(" or ")) + std::string("--integrator ") + nomIntegrateur(autre);
        break;
    }
    char facteur[64];
    if (pire < 700.0)
        std::snprintf(facteur, sizeof facteur, "%.2g", std::exp(pire));
    else
        std::snprintf(facteur, sizeof facteur, "%s", traduit("more than 1e300"));
    char remede[160] = "";
    if (!remedes.empty())
        std::snprintf(remede, sizeof remede, traduit("; %s can"), remedes.c_str());
    std::fprintf(erreurs,
                 nombreFaibles > 1 ? traduit("fil: warning: %s at a step of %g s cannot hold a chain of %d masses for "
                                             "%g s: their fastest mode, sqrt(4 N g) = %.4g rad/s, would grow by a "
                                             "factor of up to %s%s.\n")
                                   : traduit("fil: warning: %s at a step of %g s cannot hold a chain of %d masses for "
                                             "%g s: its fastest mode, sqrt(4 N g) = %.4g rad/s, would grow by a "
                                             "factor of %s%s.\n"),
                 noms.c_str(), o.intervalleTemps, o.masses, duree, modeLePlusRapide(o.masses, o.gravite), facteur,
                 remede);
}

// --compare names the integrators itself, and the chains are either compared or spread.
bool verifieChaines(const Lecture& lecture, std::FILE* erreurs)
{
    const char* seule = nullptr;
    if (lecture.options->compare && lecture.etalementDonne)
        seule = "--spread: not with --compare; run fil once for each";
    else if (lecture.options->compare && lecture.integrateurDonne)
        seule = "--integrator: not with --compare, whose list names the integrators";
    else if (lecture.options->memoireCsv && lecture.options->nombreChaines > 1)
        seule = "--resumable: only for one chain, without --compare or --spread";
    if (seule == nullptr)
        return true;
    std::fprintf(erreurs, "fil: %s.\n", traduit(seule));
    return false;
}

// The options of a run without a window go with the one they belong to.
bool verifieSansFenetre(const Lecture& lecture, std::FILE* erreurs)
{
    const OptionsFil* o = lecture.options;
    const char* seule = nullptr;
    if (o->csv != nullptr && o->video != nullptr)
        seule = "--video: not with --csv; run fil once for each";
    else if (lecture.montreDonne && o->video == nullptr)
        seule = "--show: only with --video (in the window, keys toggle the readout and the trail)";
    else if (lecture.intervalleDonne && o->csv == nullptr)
        seule = "--every: only with --csv";
    else if (lecture.memoireDonnee && o->csv == nullptr)
        seule = "--resumable: only with --csv";
    else if (lecture.dureeDonnee && o->csv == nullptr && o->video == nullptr)
        seule = "--duration: only with --csv or --video (the window runs until the user quits)";
    if (seule == nullptr)
        return true;
    std::fprintf(erreurs, "fil: %s.\n", traduit(seule));
    return false;
}
} // namespace

void metPendulesReels(const OptionsFil* o, ParametresChaine* c)
{
    c->valeursMasses = valeursOuNul(o->valeursMasses);
    c->longueurs = valeursOuNul(o->longueurs);
    c->frottementsArticulations = valeursOuNul(o->frottements);
    c->trainees = valeursOuNul(o->trainees);
    if (o->entrainementX != 0.0 || o->entrainementY != 0.0)
        c->pivot = MouvementPivot{o->entrainementX, o->entrainementY, o->pulsationEntrainement,
                                  o->phasesEntrainement[0] * degre, o->phasesEntrainement[1] * degre};
}

const char* nomIntegrateur(Integrateur integrateur)
{
    return descriptionDe(integrateur).nom;
}

IssueOptions lisOptions(int argc, const char* const argv[], OptionsFil* resultat, std::FILE* sortie,
                        std::FILE* erreurs)
{
    metDefauts(resultat);
    Lecture lecture{resultat, false, nullptr, nullptr, false, false, false, false, false};
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0)
        {
            ecritAide(sortie);
            return IssueOptions::Aide;
        }
        if (std::strcmp(argument, "--version") == 0)
        {
            std::fprintf(sortie, "fil %s\n", FIL_VERSION);
            return IssueOptions::Version;
        }
        if (std::strcmp(argument, "--no-mouse") == 0)
        {
            resultat->sansSouris = true;
            continue;
        }
        const char* valeur = nullptr;
        const Option* option = chercheOption(argument, &valeur);
        if (option == nullptr)
        {
            ecritInconnue(erreurs, argument);
            return IssueOptions::Erreur;
        }
        if (option->sansFenetre && refusSansFenetre() != nullptr)
        {
            std::fprintf(erreurs, "fil: %s: %s.\n", option->nom, traduit(refusSansFenetre()));
            return IssueOptions::Erreur;
        }
        if (valeur == nullptr && i + 1 < argc)
            valeur = argv[++i];
        if (valeur == nullptr)
        {
            std::fprintf(erreurs, traduit("fil: %s: no value given; accepted: %s.\n"), option->nom,
                         traduit(option->acceptees));
            return IssueOptions::Erreur;
        }
        if (!option->lit(valeur, &lecture))
        {
            ecritErreur(erreurs, option->nom, valeur, option->acceptees);
            return IssueOptions::Erreur;
        }
    }
    double tempsDepart = 0.0;
    if (!litDebut(&lecture, &tempsDepart, erreurs) || !litListesReelles(lecture, erreurs) ||
        !choisitMethode(lecture, erreurs) ||
        !verifieSansFenetre(lecture, erreurs) || !verifieChaines(lecture, erreurs) ||
        !verifieChaos(&resultat->chaos, resultat->masses, resultat->nombreChaines, resultat->csv != nullptr,
                      resultat->video != nullptr, erreurs))
        return IssueOptions::Erreur;
    choisitDefautsLongues(&lecture);
    comptePasDepart(tempsDepart, resultat);
    avertit(lecture, erreurs);
    return IssueOptions::Lancer;
}

bool litReelOption(const char* texte, double min, double max, double* valeur)
{
    return litReel(texte, min, max, valeur);
}

bool litEntierOption(const char* texte, long min, long max, long* valeur)
{
    return litEntier(texte, min, max, valeur);
}

bool ecritAideOptionFil(std::FILE* sortie, const char* nom, const char* defaut)
{
    for (const Option& o : options)
        if (std::strcmp(o.nom, nom) == 0)
        {
            ecritAideDe(sortie, o, defaut != nullptr ? defaut : o.defaut);
            return true;
        }
    return false;
}
