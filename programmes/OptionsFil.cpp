// fil's options: the table, the readers of each kind of value, --help and --version.

#include "OptionsFil.h"

#include "OffreSansFenetre.h" // refusSansFenetre, estFichierVideo
#include "Programmes.h" // fil_rk4_10's row: fil's defaults

#include <cerrno>  // errno, ERANGE
#include <cmath>   // std::isfinite
#include <cstdlib> // std::strtod, std::strtol
#include <cstring> // std::strcmp, std::strncmp, std::strlen, std::strchr

#ifndef FIL_VERSION
// Used when the build does not define FIL_VERSION; --version prints "fil " followed by this text.
#define FIL_VERSION "1.0.0"
#endif

namespace
{
// The first row of programmes supplies the masses, integrator, slowdown and threshold that
// metDefauts puts in place before any option is read.
constexpr Programme parDefaut = programmes[0]; // fil_rk4_10
// Multiplies degrees into radians: 90 * degre is about 1.5708.
constexpr double degre = 3.14159265358979323846 / 180.0; // rad

// The command line as read so far. The lists wait for the number of masses, which may come
// after them.
struct Lecture
{
    // The result being filled in; every reader writes its value straight into it.
    OptionsFil* options;
    bool methodeChoisie;  // --accelerations was given
    // Kept as text because its accepted length depends on --masses, which may come later:
    // "--angles 10,20 --masses 2" has to wait for the 2 before the list can be checked.
    const char* angles;   // text of --angles, or nullptr
    const char* vitesses; // text of --velocities, or nullptr
    // These three flags only record that the option appeared, so that verifieSansFenetre can
    // refuse it when neither --csv nor --video follows.
    bool dureeDonnee;     // --duration, --every and --show only mean something without a window
    bool intervalleDonne;
    bool montreDonne;
    // verifieChaines reads this and etalementDonne to refuse --integrator or --spread next to
    // --compare.
    bool integrateurDonne; // --integrator was given
    bool etalementDonne;   // --spread was given
};

// One row of the options table, which drives the name lookup, the readers, --help and the error
// lines alike.
struct Option
{
    const char* nom;        // "--masses"
    const char* valeur;     // the value's name in --help
    const char* role;       // what it sets, with its unit
    const char* acceptees;  // the accepted values, as --help and the error line say them
    const char* defaut;     // as --help says it
    // Receives the option's text, joined after '=' or taken from the next argument; on false,
    // lisOptions prints the acceptees text and stops.
    bool (*lit)(const char* texte, Lecture* lecture); // false: the value is not accepted
    // When true, lisOptions refuses the option whenever refusSansFenetre gives a reason.
    bool sansFenetre;       // an option of the runs without a window, which not every build has
};

// The whole of `texte` as a number, finite, within [min, max].
bool litReel(const char* texte, double min, double max, double* valeur)
{
    // strtod on an empty string parses nothing and leaves fin on the terminating '\0', so without
    // this check "" would pass as 0.
    if (*texte == '\0')
        return false;
    char* fin = nullptr;
    // Cleared so that an ERANGE left by an earlier call is not taken as an overflow of this value.
    errno = 0;
    const double v = std::strtod(texte, &fin);
    // Rejects trailing text ("0.5s"), overflow, and "inf" or "nan", which strtod accepts but
    // isfinite refuses; then the inclusive range [min, max].
    if (*fin != '\0' || errno == ERANGE || !std::isfinite(v) || v < min || v > max)
        return false;
    *valeur = v;
    return true;
}

// Same rules as litReel for a base-10 integer: "12.5" fails on its trailing ".5", and a value too
// large for long fails on ERANGE.
bool litEntier(const char* texte, long min, long max, long* valeur)
{
    if (*texte == '\0')
        return false;
    char* fin = nullptr;
    errno = 0;
    const long v = std::strtol(texte, &fin, 10);
    if (*fin != '\0' || errno == ERANGE || v < min || v > max)
        return false;
    *valeur = v;
    return true;
}

bool litMasses(const char* texte, Lecture* lecture)
{
    long masses = 0;
    // An integer from 1 to massesMax; the int cast that follows cannot overflow once it is inside
    // that range.
    if (!litEntier(texte, 1, massesMax, &masses))
        return false;
    lecture->options->masses = static_cast<int>(masses);
    return true;
}

// An integrator's name, the whole of texte's first `longueur` characters.
bool litNomIntegrateur(const char* texte, std::size_t longueur, Integrateur* integrateur)
{
    // Matched on the exact length, so a prefix such as "rk" or a longer name such as "rk45"
    // matches nothing.
    static const struct
    {
        const char* nom;
        Integrateur integrateur;
    } noms[] = {{"euler", Integrateur::Euler},
                {"four-stage", Integrateur::QuatreEtapes},
                {"rk4", Integrateur::RK4Classique}};
    for (const auto& n : noms)
        if (std::strlen(n.nom) == longueur && std::strncmp(texte, n.nom, longueur) == 0)
        {
            *integrateur = n.integrateur;
            return true;
        }
    return false;
}

bool litIntegrateur(const char* texte, Lecture* lecture)
{
    // Set before the name is checked; a bad name ends the reading anyway, so the flag only matters
    // for accepted values.
    lecture->integrateurDonne = true;
    return litNomIntegrateur(texte, std::strlen(texte), &lecture->options->integrateur);
}

// Two to comparaisonsMax integrators separated by commas.
bool litComparaison(const char* texte, Lecture* lecture)
{
    // Splits at each comma; an empty piece, as in "rk4,,euler" or a trailing comma, has length 0,
    // matches no name and refuses the whole list.
    OptionsFil* o = lecture->options;
    int nombre = 0;
    for (const char* debut = texte;;)
    {
        const char* virgule = std::strchr(debut, ',');
        const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - debut) : std::strlen(debut);
        // The count is checked before writing, so integrateurs[nombre] stays inside
        // comparaisonsMax entries even when the list is longer.
        if (nombre == comparaisonsMax || !litNomIntegrateur(debut, longueur, &o->integrateurs[nombre]))
            return false;
        ++nombre;
        if (!virgule)
            break;
        debut = virgule + 1;
    }
    // A single name is no comparison: "rk4" alone is refused here, though every piece was valid.
    if (nombre < 2)
        return false;
    o->compare = true;
    o->nombreChaines = nombre;
    // The first integrator of the list also becomes the single integrator, so code that reads only
    // integrateur sees the first chain's choice.
    o->integrateur = o->integrateurs[0];
    return true;
}

// K,DEG: K chains, each one's last angle DEG degrees past the one before.
bool litEtalement(const char* texte, Lecture* lecture)
{
    // The count before the comma is copied into a local buffer to give litEntier a terminated
    // string; "3,0.5" gives 3 chains spaced 0.5 * degre, about 0.00873 rad.
    OptionsFil* o = lecture->options;
    const char* virgule = std::strchr(texte, ',');
    char nombre[32];
    const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - texte) : 0;
    // No comma, or a count of 32 characters or more, refuses the value before any copy.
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
    // Only the exact words "dense" and "linear" are accepted; case and abbreviations are not.
    if (std::strcmp(texte, "dense") == 0)
        lecture->options->methode = MethodeAccelerations::Dense;
    else if (std::strcmp(texte, "linear") == 0)
        lecture->options->methode = MethodeAccelerations::Lineaire;
    else
        return false;
    // Marks an explicit choice so choisitMethode does not replace it with the default chosen from
    // the number of masses.
    lecture->methodeChoisie = true;
    return true;
}

bool litPas(const char* texte, Lecture* lecture)
{
    // The step in seconds, from 0.000001 to 0.04 inclusive, as the table's acceptees text says.
    return litReel(texte, 1e-6, 0.04, &lecture->options->intervalleTemps);
}

bool litRalenti(const char* texte, Lecture* lecture)
{
    return litReel(texte, 1.0, 1000.0, &lecture->options->ralenti);
}

bool litSeuil(const char* texte, Lecture* lecture)
{
    return litReel(texte, 1e-3, 1e6, &lecture->options->seuilVitesse) ;
}

bool litGravite(const char* texte, Lecture* lecture)
{
    return litReel(texte, 1e-3, 1e4, &lecture->options->gravite);
}

bool litAngles(const char* texte, Lecture* lecture)
{
    // Keeps a pointer into the command line's own text, which stays valid while lisOptions and
    // litListes read it.
    lecture->angles = texte;
    return true; // checked once the number of masses is known
}

bool litVitesses(const char* texte, Lecture* lecture)
{
    lecture->vitesses = texte;
    return true;
}

bool litCsv(const char* texte, Lecture* lecture)
{
    // An empty name, as in "--csv=", is refused; any other text, including "-", is stored as
    // given.
    if (*texte == '\0')
        return false;
    lecture->options->csv = texte;
    return true;
}

bool litVideo(const char* texte, Lecture* lecture)
{
    // estFichierVideo decides whether the name's extension is one the video output accepts.
    if (!estFichierVideo(texte))
        return false;
    lecture->options->video = texte;
    return true;
}

bool litDuree(const char* texte, Lecture* lecture)
{
    lecture->dureeDonnee = true;
    // Zero is accepted, giving a run with no simulated time.
    return litReel(texte, 0.0, 1e6, &lecture->options->duree);
}

bool litIntervalle(const char* texte, Lecture* lecture)
{
    lecture->intervalleDonne = true;
    // Rows of the CSV are written every this many steps, from 1 to 1000000000.
    return litEntier(texte, 1, 1000000000, &lecture->options->intervalleLignes);
}

// "readout", "trail", both separated by a comma (in either order), or "none".
bool litMontre(const char* texte, Lecture* lecture)
{
    OptionsFil* o = lecture->options;
    lecture->montreDonne = true;
    // Both cleared first, so a later --show replaces an earlier one instead of adding to it, and
    // "none" leaves both off.
    o->mesures = o->trace = false;
    if (std::strcmp(texte, "none") == 0)
        return true;
    for (const char* debut = texte;;)
    {
        const char* virgule = std::strchr(debut, ',');
        const std::size_t longueur = virgule ? static_cast<std::size_t>(virgule - debut) : std::strlen(debut);
        // Each piece must be exactly one word; repeats such as "trail,trail" are accepted, while
        // an empty piece from a trailing comma refuses the value.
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

// --help and --version take no value; they are handled before the table's readers.
const Option options[] = {
    {"--masses", "N", "number of masses, hence of rods", "an integer from 1 to 5000", "10", litMasses, false},
    {"--integrator", "NAME", "time integrator: explicit Euler, the four-stage scheme of the fil_rk4_* programs, or "
                             "classic fourth-order Runge-Kutta",
     "euler, four-stage or rk4", "four-stage", litIntegrateur, false},
    {"--accelerations", "METHOD",
     "how the angular accelerations are computed: the N x N system of motion by Gaussian elimination, as the "
     "eight programs do (its cost grows as N^3; at most 200 masses), or through the rods' tensions, a "
     "tridiagonal system (cost growing as N)",
     "dense or linear", "dense up to 20 masses, linear above", litMethode, false},
    {"--step", "SECONDS", "time step, in s", "a number from 0.000001 to 0.04", "0.001", litPas, false},
    {"--slowdown", "FACTOR", "slow-down of the animation against the wall clock", "a number from 1 to 1000", "3",
     litRalenti, false},
    {"--threshold", "RAD_PER_S", "a run stops when an angular velocity passes it, in rad/s",
     "a number from 0.001 to 1000000", "628.3185307179587 (200 pi)", litSeuil, false},
    {"--gravity", "PER_S2", "gravity divided by the rod length, in s^-2", "a number from 0.001 to 10000", "98.1",
     litGravite, false},
    {"--angles", "DEG[,DEG...]",
     "starting angles in degrees from the downward vertical, counter-clockwise on screen (0: hanging, 90: "
     "horizontal to the right, as the eight programs start), one for every rod or one per rod from the pivot out",
     "one number or a list of N numbers separated by commas, each from -360 to 360", "90", litAngles, false},
    {"--velocities", "DEG_PER_S[,...]", "starting angular velocities in degrees per second, counter-clockwise, one "
                                        "for every rod or one per rod",
     "one number or a list of N numbers separated by commas, each from -36000 to 36000", "0", litVitesses, false},
    {"--compare", "LIST",
     "one chain per integrator of the list, all from the same start, drawn together in distinct colours (the "
     "first in black); E shows each chain's energy line in its colour, and a chain that runs away or whose "
     "system is not solved stops alone",
     "2 to 8 of euler, four-stage and rk4, separated by commas", "none: one chain", litComparaison, false},
    {"--spread", "K,DEG",
     "K chains whose starts differ by DEG degrees in the last rod's angle (chain k's is the start's + k DEG), "
     "their colours graded from the first (black) to the last, to see how the motion depends on its start",
     "an integer from 2 to 100, a comma, and a number from -360 to 360", "none: one chain", litEtalement, false},
    {"--csv", "FILE", "run without a window and write the run as CSV to FILE (- for the standard output): "
                      "parameters, then time, angles, angular velocities and energies, one row per --every steps",
     "a file name", "none: the window opens", litCsv, true},
    {"--video", "FILE", "run without a window and write the animation to FILE, the frames the window shows at 25 per "
                        "second of wall-clock time; the format follows the extension: .mp4 (H.264), .gif, .mkv "
                        "(lossless FFV1); needs the ffmpeg program",
     "a file name ending in .mp4, .gif or .mkv", "none: the window opens", litVideo, true},
    {"--duration", "SECONDS", "simulated time of a run without a window, in s", "a number from 0 to 1000000", "10",
     litDuree, true},
    {"--every", "STEPS", "steps between two rows of the CSV", "an integer from 1 to 1000000000", "1",
     litIntervalle, true},
    {"--show", "WHAT", "what the video draws besides the wire: the energy readout, the trail of the last mass",
     "none, readout, trail or readout,trail", "none", litMontre, true},
};

// The single error line for a refused value: the option, the text given in quotes, then the
// table's accepted values.
void ecritErreur(std::FILE* erreurs, const char* option, const char* valeur, const char* acceptees)
{
    std::fprintf(erreurs, "fil: %s: '%s' is not accepted; accepted: %s.\n", option, valeur, acceptees);
}

// A list of one value for every rod or one per rod, each in [min, max] and scaled by `echelle`
// after adding `decalage`. False when it has another length or a value is not accepted.
bool litListe(const char* texte, int masses, double min, double max, double decalage, double echelle,
              double* valeurs)
{
    // Each piece goes through a 64-byte buffer; one of 64 characters or more is refused. nombre >=
    // masses is tested before writing, so valeurs never receives more than masses entries.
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
        // With decalage -90 and echelle degre, an angle of 30 becomes (30 - 90) * degre, that is
        // -60 degrees in radians.
        valeurs[nombre++] = (v + decalage) * echelle;
        if (!virgule)
            break;
        debut = virgule + 1;
    }
    // One value alone is copied to every rod; with 3 masses, "30" fills all three with the same
    // angle.
    if (nombre == 1)
        for (int i = 1; i < masses; ++i)
            valeurs[i] = valeurs[0];
    // Only one value or exactly masses values are accepted: "10,20" with 3 masses returns false
    // here.
    return nombre == 1 || nombre == masses;
}

// Looks a name up in the table; an unknown name gives "", which the error line then prints as an
// empty accepted list.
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
    // The defaults pass through the same reader as a given list, so "90" becomes (90 - 90) * degre
    // = 0 for every rod.
    const char* angles = lecture.angles ? lecture.angles : "90";
    const char* vitesses = lecture.vitesses ? lecture.vitesses : "0";
    if (!litListe(angles, o->masses, -360.0, 360.0, -90.0, degre, o->angles))
    {
        ecritErreur(erreurs, "--angles", angles, acceptees("--angles"));
        return false;
    }
    // Velocities have no offset: 360 degrees per second becomes 360 * degre, about 6.283 rad/s.
    if (!litListe(vitesses, o->masses, -36000.0, 36000.0, 0.0, degre, o->vitesses))
    {
        ecritErreur(erreurs, "--velocities", vitesses, acceptees("--velocities"));
        return false;
    }
    return true;
}

// The method, now that the number of masses is known.
bool choisitMethode(const Lecture& lecture, std::FILE* erreurs)
{
    OptionsFil* o = lecture.options;
    // Without --accelerations, masses above massesMaxDenseParDefaut get the linear method and the
    // others the dense one.
    if (!lecture.methodeChoisie)
        o->methode = o->masses > massesMaxDenseParDefaut ? MethodeAccelerations::Lineaire : MethodeAccelerations::Dense;
    // Applies to an explicit dense choice and to the default alike, and reports the masses value
    // as the refused one.
    if (o->methode == MethodeAccelerations::Dense && o->masses > massesMaxDense)
    {
        std::fprintf(erreurs, "fil: --masses: '%d' is not accepted with --accelerations dense; accepted: an integer "
                              "from 1 to %d.\n", o->masses, massesMaxDense);
        return false;
    }
    return true;
}

void ecritAide(std::FILE* sortie)
{
    // The table's rows are printed between a fixed header and a fixed text on keys, readout and
    // exit statuses.
    std::fprintf(sortie,
                 "Usage: fil [OPTION]...\n"
                 "Animates a chain of N equal masses on rigid rods of equal length hinged in the middle of a\n"
                 "500 x 500 window, with the parameters chosen here. Masses and rod lengths count as 1.\n"
                 "Options (--option VALUE or --option=VALUE):\n");
    for (const Option& o : options)
        std::fprintf(sortie, "  %s %s\n      %s.\n      Accepted: %s. Default: %s.\n", o.nom, o.valeur, o.role,
                     o.acceptees, o.defaut);
    std::fprintf(sortie,
                 "  --help\n      this text.\n"
                 "  --version\n      the program's version.\n"
                 "Keys: Enter starts and pauses, Escape quits, Delete goes back to the start, Space in a pause\n"
                 "saves the window as fil_de_<N>_masses_<date>_<time>.bmp; E shows or hides the energy readout\n"
                 "and T the trail of the last mass (the caption names them).\n"
                 "Readout: energies per unit mass and squared rod length, in s^-2: kinetic, potential (zero\n"
                 "with every rod horizontal) and total, and the total's change since the start divided by\n"
                 "g N (N + 1) / 2, the potential drop from the horizontal chain to the hanging one.\n"
                 "Several chains (--compare, --spread): the readout adds one line per chain, its name and\n"
                 "dE/Eg in its colour; the CSV has one group of columns per chain (chain1_theta_1, ...), and\n"
                 "a chain's columns read nan once it has stopped; a run without a window stops when every\n"
                 "chain has, with status 1 when a system of any of them was not solved, else 3.\n"
                 "Exit status: 0, 1 after a linear system that could not be solved, 2 when the window\n"
                 "could not be opened, 64 for a command line that is not accepted. Without a window\n"
                 "(--csv, --video): 0 when the whole duration was written, 1 when a linear system was not\n"
                 "solved (the rows end at the step before), 3 when an angular velocity passed the\n"
                 "threshold (the last row is that state), 74 when the output could not be written or\n"
                 "ffmpeg could not make the video; each with one line on the standard error stream.\n");
}

void ecritInconnue(std::FILE* erreurs, const char* argument)
{
    // Lists every table name followed by a comma, then the two options the table does not hold.
    std::fprintf(erreurs, "fil: unknown option '%s'; accepted:", argument);
    for (const Option& o : options)
        std::fprintf(erreurs, " %s,", o.nom);
    std::fprintf(erreurs, " --help, --version.\n");
}

// Matches the name as a prefix followed by the end of the argument or '='; "--massesX" fails both
// tests and the search moves on, and the first matching row in table order wins.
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
    // masses, integrateur, ralenti and seuilVitesse come from the programmes row; the step and
    // gravity from their own constants.
    o->masses = parDefaut.masses;
    o->integrateur = parDefaut.integrateur;
    o->intervalleTemps = intervalleTempsProgrammes;
    o->ralenti = parDefaut.ralenti;
    o->seuilVitesse = parDefaut.seuilVitesse;
    o->gravite = graviteProgrammes;
    o->methode = MethodeAccelerations::Dense; // until the number of masses is known
    o->csv = nullptr;
    o->video = nullptr;
    // 10 seconds and one row per step, as --help gives them as defaults.
    o->duree = 10.0;
    o->intervalleLignes = 1;
    o->mesures = false;
    o->trace = false;
    o->nombreChaines = 1;
    o->compare = false;
    o->ecartEtalement = 0.0;
}

// --compare names the integrators itself, and the chains are either compared or spread.
bool verifieChaines(const Lecture& lecture, std::FILE* erreurs)
{
    // When --compare comes with both --spread and --integrator, only the --spread message is
    // printed.
    const char* seule = nullptr;
    if (lecture.options->compare && lecture.etalementDonne)
        seule = "--spread: not with --compare; run fil once for each";
    else if (lecture.options->compare && lecture.integrateurDonne)
        seule = "--integrator: not with --compare, whose list names the integrators";
    if (seule == nullptr)
        return true;
    std::fprintf(erreurs, "fil: %s.\n", seule);
    return false;
}

// The options of a run without a window go with the one they belong to.
bool verifieSansFenetre(const Lecture& lecture, std::FILE* erreurs)
{
    // The tests run in this order, so a command line that breaks several rules gets only the first
    // matching message.
    const OptionsFil* o = lecture.options;
    const char* seule = nullptr;
    if (o->csv != nullptr && o->video != nullptr)
        seule = "--video: not with --csv; run fil once for each";
    else if (lecture.montreDonne && o->video == nullptr)
        seule = "--show: only with --video (in the window, keys toggle the readout and the trail)";
    else if (lecture.intervalleDonne && o->csv == nullptr)
        seule = "--every: only with --csv";
    else if (lecture.dureeDonnee && o->csv == nullptr && o->video == nullptr)
        seule = "--duration: only with --csv or --video (the window runs until the user quits)";
    if (seule == nullptr)
        return true;
    std::fprintf(erreurs, "fil: %s.\n", seule);
    return false;
}
} // namespace

// Puts the defaults in place, reads the arguments in order, then checks what depends on the whole
// line. A repeated option overwrites the earlier value; --help or --version returns at once, but
// only when reached before an error.
IssueOptions lisOptions(int argc, const char* const argv[], OptionsFil* resultat, std::FILE* sortie,
                        std::FILE* erreurs)
{
    metDefauts(resultat);
    // Every flag starts false and both lists null, meaning their defaults "90" and "0" apply.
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
        const char* valeur = nullptr;
        const Option* option = chercheOption(argument, &valeur);
        if (option == nullptr)
        {
            ecritInconnue(erreurs, argument);
            return IssueOptions::Erreur;
        }
        // A non-null reason from refusSansFenetre means these runs are not available; the same
        // text is printed after the option's name.
        if (option->sansFenetre && refusSansFenetre() != nullptr)
        {
            std::fprintf(erreurs, "fil: %s: %s.\n", option->nom, refusSansFenetre());
            return IssueOptions::Erreur;
        }
        // With no '=' the next argument is taken as the value whatever it looks like, so "--masses
        // --step" gives --masses the value "--step", which is refused.
        if (valeur == nullptr && i + 1 < argc)
            valeur = argv[++i];
        if (valeur == nullptr)
        {
            std::fprintf(erreurs, "fil: %s: no value given; accepted: %s.\n", option->nom, option->acceptees);
            return IssueOptions::Erreur;
        }
        if (!option->lit(valeur, &lecture))
        {
            ecritErreur(erreurs, option->nom, valeur, option->acceptees);
            return IssueOptions::Erreur;
        }
    }
    // The checks need the final number of masses and every flag, so they wait for the last
    // argument; && stops at the first failure, so only its message is printed.
    return litListes(lecture, erreurs) && choisitMethode(lecture, erreurs) &&
                   verifieSansFenetre(lecture, erreurs) && verifieChaines(lecture, erreurs)
               ? IssueOptions::Lancer
               : IssueOptions::Erreur;
}
