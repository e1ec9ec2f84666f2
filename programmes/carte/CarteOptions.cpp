// fil_carte's options: its own table, fil's table for the chain, --help and --version, and the
// texts made from the options (the resume file's description, the picture's title, fil's
// commands for a pixel).

#include "CarteOptions.h"

#include "Integrateurs.h"   // listeIntegrateurs: those that the lanes step
#include "LectureOptions.h" // litReelOption, litEntierOption, ecritAideOptionFil
#include "TexteVisible.h"   // texteVisible: the user's texts quoted on one line

#include <charconv> // std::to_chars
#include <cmath>    // std::llround
#include <cstdlib>  // std::free
#include <cstring>  // std::strcmp, std::strncmp, std::strlen, std::strchr
#include <strings.h> // strcasecmp

#ifndef FIL_VERSION
// The version that --version prints when the build does not define FIL_VERSION.
#define FIL_VERSION "1.0.0"
#endif

namespace
{
// Bounds each side of --size (1 to coteMax) and each coordinate of --pixel (0 to coteMax - 1).
constexpr int coteMax = 16384; // pixels along either axis: a 16384 x 16384 map is 2 GiB of doubles
// The upper bound of --threads, checked by litFils.
constexpr int filsMax = 1024;  // worker threads
// Starts every error line and the --version line, and is passed as argv[0] to fil's table, whose
// "fil: " prefix lisChaine replaces with it.
constexpr const char* programme = "fil_carte";

// The command line as read so far.
struct LectureCarte
{
    // The options being filled: each lit function writes its field here.
    OptionsCarte* options;
    // Holds names and values as separate entries, in the order given. It is seeded with --masses 2
    // --integrator rk4 ahead of the user's own options. A name given without a value is pushed
    // alone, so fil's table reports it.
    std::vector<std::string> pourFil; // fil's options, in order, to hand to its table
    // Points into argv; lisOptionsCarte splits it per rod once the number of masses is known.
    const char* angles;               // the last --angles text, or nullptr
    const char* vitesses;             // the last --velocities text, or nullptr
    // Starts as "rk4", the map's own default, so integrateurTexte says rk4 when no --integrator is
    // given.
    const char* integrateur;          // the last --integrator text
    // Kept only for the error line of verifieEnsemble, which quotes the value as the user typed
    // it.
    const char* pixel;                // the --pixel text, checked once the size is known
    // Printed only once every later check has passed.
    std::string avertissement;        // fil's warning about a command line it accepted, or empty
};

// One row of the map's table: lisOptionCarte parses by it, ecritAide prints it, and ecritInconnue
// lists its names.
struct OptionCarte
{
    const char* nom;       // "--size"
    const char* valeur;    // the value's name in --help; nullptr for an option without a value
    const char* role;      // what it sets, with its unit
    const char* acceptees; // the accepted values, as --help and the error line say them
    const char* defaut;    // as --help says it
    // For an option without a value it is called with nullptr.
    bool (*lit)(const char* texte, LectureCarte* lecture); // false: the value is not accepted
};

// "A,B" as two texts.
bool coupePaire(const char* texte, std::string* a, std::string* b)
{
    // Only the first comma splits: "1,2,3" gives "1" and "2,3", and the number reader then judges
    // "2,3".
    const char* virgule = std::strchr(texte, ',');
    if (virgule == nullptr)
        return false;
    a->assign(texte, static_cast<std::size_t>(virgule - texte));
    b->assign(virgule + 1);
    return true;
}

// Two angles MIN,MAX from -180 to 180 degrees, MIN < MAX.
bool litIntervalle(const char* texte, double* min, double* max)
{
    std::string a, b;
    double x = 0.0, y = 0.0;
    // Equal bounds are refused along with reversed ones: "-90,90" is taken, while "90,90" and
    // "90,-90" are not.
    if (!coupePaire(texte, &a, &b) || !litReelOption(a.c_str(), -180.0, 180.0, &x) ||
        !litReelOption(b.c_str(), -180.0, 180.0, &y) || !(x < y))
        return false;
    *min = x;
    *max = y;
    return true;
}

// A file name. One that starts with - would be an option that lost its value (fil_carte --npy
// --help): written ./-name, it is taken.
bool estNomFichier(const char* texte)
{
    // An empty name is refused as well; "./-name" passes because it starts with '.'.
    return *texte != '\0' && *texte != '-';
}

bool litNpy(const char* texte, LectureCarte* l)
{
    // Stored before the check; on refusal the caller stops with an error anyway.
    l->options->npy = texte;
    return estNomFichier(texte);
}

// The picture's format is the name's: Matplotlib draws a .txt or a .npy name in another format,
// or not at all, so the name must say PNG.
bool litPng(const char* texte, LectureCarte* l)
{
    const std::size_t n = std::strlen(texte);
    l->options->png = texte;
    // n > 4 requires a name before the suffix, so ".png" alone is refused. strcasecmp ignores
    // case, so "MAP.PNG" is taken.
    return estNomFichier(texte) && n > 4 && strcasecmp(texte + n - 4, ".png") == 0;
}

// W or WxH.
bool litTaille(const char* texte, LectureCarte* l)
{
    // Only a lowercase x splits. "300X200" goes whole to the integer reader, which judges it.
    // "300x" leaves an empty height text.
    const char* x = std::strchr(texte, 'x');
    long largeur = 0, hauteur = 0;
    const std::string premier =
        x ? std::string(texte, static_cast<std::size_t>(x - texte)) : std::string(texte);
    if (!litEntierOption(premier.c_str(), 1, coteMax, &largeur))
        return false;
    // Example: "300" gives a 300 x 300 map; "300x200" gives width 300 and height 200.
    hauteur = largeur;
    if (x != nullptr && !litEntierOption(x + 1, 1, coteMax, &hauteur))
        return false;
    // Assigned only after both sides pass, so a refused value leaves the earlier width and height
    // as they were.
    l->options->largeur = static_cast<int>(largeur);
    l->options->hauteur = static_cast<int>(hauteur);
    return true;
}

// I,J, rods counted from 1; checked against the number of masses once it is known.
bool litTiges(const char* texte, LectureCarte* l)
{
    std::string a, b;
    long i = 0, j = 0;
    // Here rods are checked only against massesMax; verifieEnsemble checks them against the actual
    // number of masses.
    if (!coupePaire(texte, &a, &b) || !litEntierOption(a.c_str(), 1, massesMax, &i) ||
        !litEntierOption(b.c_str(), 1, massesMax, &j) || i == j)
        return false;
    // Stored counted from 0: "1,2" gives tigeX 0 and tigeY 1.
    l->options->tigeX = static_cast<int>(i - 1);
    l->options->tigeY = static_cast<int>(j - 1);
    return true;
}

bool litX(const char* texte, LectureCarte* l)
{
    return litIntervalle(texte, &l->options->xMin, &l->options->xMax);
}

bool litY(const char* texte, LectureCarte* l)
{
    return litIntervalle(texte, &l->options->yMin, &l->options->yMax);
}

bool litDuree(const char* texte, LectureCarte* l)
{
    // Zero is accepted; parametresCarte then derives pasMax 0.
    return litReelOption(texte, 0.0, 1e6, &l->options->duree);
}

bool litFils(const char* texte, LectureCarte* l)
{
    // A value of 0, set by metDefauts, means that --threads was not given.
    long n = 0;
    if (!litEntierOption(texte, 1, filsMax, &n))
        return false;
    l->options->fils = static_cast<int>(n);
    return true;
}

bool litMode(const char* texte, LectureCarte* l)
{
    // Exact, case-sensitive spellings only: "Exact" is refused.
    if (std::strcmp(texte, "exact") == 0)
        l->options->mode = ModeCarte::Exact;
    else if (std::strcmp(texte, "vector") == 0)
        l->options->mode = ModeCarte::Vecteur;
    else
        return false;
    return true;
}

bool litMesure(const char* texte, LectureCarte* l)
{
    if (std::strcmp(texte, "flip") == 0)
        l->options->mesure = MesureCarte::Bascule;
    else if (std::strcmp(texte, "lyapunov") == 0)
        l->options->mesure = MesureCarte::Lyapunov;
    else
        return false;
    return true;
}

// The text is ignored: lisOptionCarte calls this with nullptr and refuses "--overwrite=...".
bool litRemplace(const char*, LectureCarte* l)
{
    l->options->remplace = true;
    return true;
}

// The range here is coteMax only, because --size may come later on the line; verifieEnsemble
// checks against the real size.
bool litPixel(const char* texte, LectureCarte* l)
{
    std::string a, b;
    long x = 0, y = 0;
    if (!coupePaire(texte, &a, &b) || !litEntierOption(a.c_str(), 0, coteMax - 1, &x) ||
        !litEntierOption(b.c_str(), 0, coteMax - 1, &y))
        return false;
    l->options->pixel = true;
    l->options->pixelX = static_cast<int>(x);
    l->options->pixelY = static_cast<int>(y);
    l->pixel = texte;
    return true;
}

// The integrators that the lanes step, as their table says (integrateurs.def).
const std::string roleMode =
    "exact: the library's chain stepped as fil steps it, every pixel the flip time of fil --csv (the "
    "double and the triple pendulum by the dense method and " +
    listeIntegrateurs([](const DescriptionIntegrateur& d) { return std::string(d.voies ? d.nom : ""); },
                      " or ") +
    ": sixteen starts at once in vector registers; other chains one start at a time); vector: the double "
    "pendulum's accelerations in closed form, classic RK4, sixteen starts at once in vector registers "
    "(about twice as fast as exact, not the same bits: chaotic starts may flip at other times)";

// Entries are in the order of --help and of the unknown-option line. roleMode is defined above it
// in this file, so it is built before this table takes its c_str().
const OptionCarte optionsCarte[] = {
    {"--npy", "FILE",
     "the raw map: NumPy's .npy format (version 1.0, little-endian doubles '<f8', C order), shape "
     "(HEIGHT, WIDTH), row 0 at the bottom of the window; numpy.load(FILE) reads back every bit",
     "a file name (one that starts with - is written ./-name)", "map.npy", litNpy},
    {"--png", "FILE",
     "once the map is done, draw it as a PNG picture: log colour scale of the flip time, axes in "
     "degrees, a title saying what was computed (Debian's python3-matplotlib; without --png the "
     "program prints the command that draws it)",
     "a file name ending in .png (one that starts with - is written ./-name)", "none", litPng},
    {"--size", "W[xH]",
     "pixels across (rod I's starting angles) and up (rod J's); W alone makes a square map",
     "an integer from 1 to 16384, or two joined by x", "256", litTaille},
    {"--rods", "I,J",
     "the rods whose starting angles vary across the map (I) and up (J), counted from the pivot",
     "two different rods from 1 to the number of masses", "1,2", litTiges},
    {"--x-range", "MIN,MAX",
     "rod I's starting angles across the map, in degrees from the downward vertical (as fil's "
     "--angles); pixels sit at the centres of equal cells",
     "two numbers from -180 to 180, MIN below MAX", "-180,180", litX},
    {"--y-range", "MIN,MAX", "rod J's starting angles up the map, in degrees from the downward vertical",
     "two numbers from -180 to 180, MIN below MAX", "-180,180", litY},
    {"--duration", "SECONDS",
     "the cap on simulated time of each start, in s: a start that has not flipped by then reads +inf",
     "a number from 0 to 1000000", "10", litDuree},
    {"--threads", "N", "worker threads of this process, handed tiles of 16 x 16 starts as they finish",
     "an integer from 1 to 1024", "one per core (one per core and process under mpirun)", litFils},
    {"--mode", "MODE", roleMode.c_str(), "exact, or vector (with --masses 2 --integrator rk4)", "exact",
     litMode},
    {"--measure", "WHAT",
     "what each pixel holds: flip, the time to the first flip; lyapunov, the largest Lyapunov exponent "
     "(1/s) over --duration, re-orthonormalised every --lyapunov-every steps, bit for bit the last value "
     "of fil's single run with --lyapunov 1 from the same start (the exact mode only, one start at a time: "
     "twenty to forty times slower than a flip map)",
     "flip or lyapunov", "flip", litMesure},
    {"--overwrite", nullptr,
     "replace the finished map at the --npy path, or start over from a resume file left by another "
     "computation",
     "no value", "a finished map is never replaced", litRemplace},
    {"--pixel", "X,Y",
     "print fil's commands that run pixel X,Y's start (in the window, and every step as CSV up to "
     "the duration), and compute nothing; X counts from the left, Y from the bottom, from 0",
     "two integers, X below the width and Y below the height", "none", litPixel},
};

// fil's chain options, which the map hands to fil's table, and the map's defaults where they
// differ from fil's: the double pendulum, stepped by classic RK4.
const char* const optionsChaine[] = {"--masses",      "--integrator",     "--accelerations", "--step",
                                     "--threshold",   "--gravity",        "--angles",        "--velocities",
                                     "--lengths",     "--mass-values",    "--joint-friction", "--air-drag",
                                     "--drive-x",     "--drive-y",        "--drive-omega",   "--drive-phase",
                                     "--lyapunov-every"};
// The real pendulum's options among them, which a pixel's fil commands repeat as given.
const char* const optionsReelles[] = {"--lengths", "--mass-values", "--joint-friction", "--air-drag",
                                      "--drive-x", "--drive-y",     "--drive-omega",    "--drive-phase"};
// fil's options that make no sense for a map, and why.
const struct
{
    // Matched with longueurNom, so "--csv=x" is refused as well as "--csv".
    const char* nom;
    // Printed in brackets after the name.
    const char* raison;
} optionsRefusees[] = {
    {"--slowdown", "a map has no animation"},
    {"--compare", "a map steps one integrator; make one map per integrator"},
    {"--spread", "a map is a spread of starts already"},
    {"--csv", "a map writes --npy; --pixel X,Y prints the fil command that writes one start's CSV"},
    {"--video", "a map writes --npy and --png"},
    {"--every", "a map keeps no rows"},
    {"--show", "a map has no video"},
    {"--start", "a map's starts are its grid of angles"},
    {"--resumable", "a map keeps no rows; it resumes from its own resume file"},
};

// texteVisible puts the user's value on one quoted line, so a value with control characters cannot
// break the error line.
void ecritErreur(std::FILE* erreurs, const char* option, const char* valeur, const char* acceptees)
{
    std::fprintf(erreurs, "%s: %s: '%s' is not accepted; accepted: %s.\n", programme, option,
                 texteVisible(valeur).c_str(), acceptees);
}

// The option named by `argument` ("--name" or "--name=value"): its name's length, or 0.
std::size_t longueurNom(const char* argument, const char* nom)
{
    // The name must be followed by '=' or the end of the argument: "--size=64" gives 6, while
    // "--size64" and "--sizes" give 0.
    const std::size_t n = std::strlen(nom);
    if (std::strncmp(argument, nom, n) == 0 && (argument[n] == '\0' || argument[n] == '='))
        return n;
    return 0;
}

// Prints the usage, one block per row of optionsCarte, fil's chain options through
// ecritAideOptionFil, and the closing notes on values, resuming, exit codes and files.
void ecritAide(std::FILE* sortie)
{
    std::fprintf(
        sortie,
        "Usage: fil_carte [OPTION]...\n"
        "Computes the flip-time map of a chain released from a grid of starts: for each start of rods\n"
        "I and J (the other rods and the velocities as fil's options set them), the time until a rod\n"
        "first flips over the top, its angle from the downward vertical passing +-180 degrees. Each\n"
        "start is stepped as fil steps it: in the exact mode a pixel is the time of the first row of\n"
        "fil --csv (the same options, --every 1) in which |theta_k + pi/2| > pi for some rod k.\n"
        "With --measure lyapunov a pixel is instead the start's largest Lyapunov exponent over --duration.\n"
        "Map options (--option VALUE or --option=VALUE):\n");
    // Prints the value name only when there is one, so "--overwrite" prints bare.
    for (const OptionCarte& o : optionsCarte)
    {
        std::fprintf(sortie, "  %s%s%s\n      %s.\n      Accepted: %s. Default: %s.\n", o.nom,
                     o.valeur ? " " : "", o.valeur ? o.valeur : "", o.role, o.acceptees, o.defaut);
    }
    std::fprintf(sortie, "Chain options, read as fil reads them (fil --help):\n");
    for (const char* nom : optionsChaine)
    {
        // nullptr lets ecritAideOptionFil print the default from fil's own table.
        const char* defaut = nullptr; // fil's, but for the two below
        if (std::strcmp(nom, "--masses") == 0)
            defaut = "2 (fil's: 10)";
        if (std::strcmp(nom, "--integrator") == 0)
            defaut = "rk4, whatever the number of masses (fil chooses its own)";
        ecritAideOptionFil(sortie, nom, defaut);
    }
    std::fprintf(
        sortie,
        "  --help\n      this text.\n"
        "  --version\n      the program's version.\n"
        "The rods I and J take each pixel's angles; --angles sets the others, each within -180 to 180.\n"
        "Pixel values (s): the flip time; +inf when no rod flipped within --duration; NaN when the run\n"
        "stopped before a flip, as fil's stops (an angular velocity passed --threshold, or a linear\n"
        "system was not solved); with --measure lyapunov, the exponent in 1/s, or NaN when the run\n"
        "stopped. In Python: m = numpy.load(\"map.npy\"); m[j, i] is pixel (i, j).\n"
        "Resume: finished tiles go to FILE.resume as they finish; the same command started again after\n"
        "a kill goes on from them, and a different computation refuses to (see --overwrite). The\n"
        "resume file goes once the map is written. On a terminal, a bar shows the time left.\n"
        "Several machines: fil_carte_mpi, started by mpirun -np K with the same options, shares the\n"
        "tiles among the K processes and writes one map, the same bytes as fil_carte's.\n"
        "Exit status: 0 when the map (and the picture) was written, 64 for a command line that is not\n"
        "accepted, 73 when a finished map or another computation's resume file is in the way, 74 when\n"
        "a file could not be written or read (the map, its resume file, the picture, the standard\n"
        "output), or the picture could not be drawn; each with one line on the standard error stream.\n"
        "Files: the map, its resume file and the picture are regular files (a link is followed to\n"
        "one); a FIFO, a device or a link that leads nowhere is refused before anything is computed.\n");
}

// Lists the map's names, then the chain names, then --help and --version, each followed by a
// comma.
void ecritInconnue(std::FILE* erreurs, const char* argument)
{
    std::fprintf(erreurs, "%s: unknown option '%s'; accepted:", programme, texteVisible(argument).c_str());
    for (const OptionCarte& o : optionsCarte)
        std::fprintf(erreurs, " %s,", o.nom);
    for (const char* nom : optionsChaine)
        std::fprintf(erreurs, " %s,", nom);
    std::fprintf(erreurs, " --help, --version.\n");
}

// Matches the defaults that --help gives. It also empties the text lists, so a second call starts
// clean.
void metDefauts(OptionsCarte* o)
{
    o->tigeX = 0;
    o->tigeY = 1;
    o->xMin = o->yMin = -180.0;
    o->xMax = o->yMax = 180.0;
    o->largeur = o->hauteur = 256;
    o->duree = 10.0;
    // 0 stands for "not given", as litFils never stores it.
    o->fils = 0;
    o->mode = ModeCarte::Exact;
    o->mesure = MesureCarte::Bascule;
    o->npy = "map.npy";
    o->png = nullptr;
    o->remplace = false;
    o->pixel = false;
    o->pixelX = o->pixelY = 0;
    o->anglesTexte.clear();
    o->vitessesTexte.clear();
    o->reellesTexte.clear();
    o->intervalleLyapunovTexte.clear();
}

// One of the map's options at argv[*i]: 1 read, 0 not one of them, -1 not accepted (line written).
int lisOptionCarte(int argc, const char* const argv[], int* i, LectureCarte* l, std::FILE* erreurs)
{
    // Takes the first row whose name matches exactly. Returns 1 when the option was read, 0 when
    // no row matches (the caller then tries the chain options), and -1 when it is refused and the
    // line is already written.
    for (const OptionCarte& o : optionsCarte)
    {
        const std::size_t n = longueurNom(argv[*i], o.nom);
        if (n == 0)
            continue;
        // "--size=" gives an empty value, which is handed to the reader rather than taking the
        // next argument.
        const char* valeur = argv[*i][n] == '=' ? argv[*i] + n + 1 : nullptr;
        if (o.valeur == nullptr)
        {
            if (valeur != nullptr)
            {
                std::fprintf(erreurs, "%s: %s takes no value.\n", programme, o.nom);
                return -1;
            }
            return o.lit(nullptr, l) ? 1 : -1;
        }
        // The next argument is taken whatever it is, and *i moves past it so the caller's loop
        // does not read it again. For example, "--npy --help" makes "--help" the file name, which
        // estNomFichier refuses.
        if (valeur == nullptr && *i + 1 < argc)
            valeur = argv[++*i];
        if (valeur == nullptr)
        {
            std::fprintf(erreurs, "%s: %s: no value given; accepted: %s.\n", programme, o.nom, o.acceptees);
            return -1;
        }
        if (!o.lit(valeur, l))
        {
            ecritErreur(erreurs, o.nom, valeur, o.acceptees);
            return -1;
        }
        return 1;
    }
    return 0;
}

// One of fil's chain options at argv[*i], kept for fil's table: 1, or 0 when it is not one.
int gardeOptionChaine(int argc, const char* const argv[], int* i, LectureCarte* l)
{
    for (const char* nom : optionsChaine)
    {
        const std::size_t n = longueurNom(argv[*i], nom);
        if (n == 0)
            continue;
        // Same rule as the map's options, with no check here: the value goes to fil's table, even
        // if it starts with '-'.
        const char* valeur = argv[*i][n] == '=' ? argv[*i] + n + 1 : (*i + 1 < argc ? argv[++*i] : nullptr);
        l->pourFil.emplace_back(nom);
        if (valeur == nullptr)
            return 1; // fil's table says that the value is missing
        l->pourFil.emplace_back(valeur);
        // A later occurrence replaces the kept pointer, so the last one given is split per rod.
        if (std::strcmp(nom, "--angles") == 0)
            l->angles = valeur;
        if (std::strcmp(nom, "--velocities") == 0)
            l->vitesses = valeur;
        if (std::strcmp(nom, "--integrator") == 0)
            l->integrateur = valeur;
        if (std::strcmp(nom, "--lyapunov-every") == 0)
            l->options->intervalleLyapunovTexte = valeur;
        // Each real-pendulum option is kept as a name-then-value pair, in the order given.
        // commandeFil repeats them, and verifieEnsemble refuses vector mode when there are any.
        for (const char* reelle : optionsReelles)
            if (std::strcmp(nom, reelle) == 0)
                l->options->reellesTexte.insert(l->options->reellesTexte.end(), {nom, valeur});
        return 1;
    }
    return 0;
}

// fil's table on the chain options, its error line said in this program's name. The map's
// duration goes along as the duration of a run without a window, which it is for each start, so
// that fil checks the integrator and step against it (its warning is kept for the end).
bool lisChaine(LectureCarte* l, std::FILE* erreurs)
{
    // enTexte gives the shortest text that reads back to the same double, so fil checks the very
    // duration the map uses.
    const std::string duree = enTexte(l->options->duree);
    // argv[0] is the program name, then the kept pairs in order. The user cannot give --csv or
    // --lyapunov-style extras (--csv is refused), so the options appended after are the only ones.
    std::vector<const char*> arguments{programme};
    for (const std::string& a : l->pourFil)
        arguments.push_back(a.c_str());
    arguments.insert(arguments.end(), {"--csv", "/dev/null", "--duration", duree.c_str()});
    // fil's table takes --lyapunov-every with --lyapunov only: the map's measure is fil's --lyapunov 1.
    if (l->options->mesure == MesureCarte::Lyapunov)
        arguments.insert(arguments.end(), {"--lyapunov", "1"});
    char* texte = nullptr;
    std::size_t taille = 0;
    // Output and errors of fil's table both go to one memory buffer. Its text and size are valid
    // after fclose, and the buffer is released with free, as open_memstream requires.
    std::FILE* tampon = open_memstream(&texte, &taille);
    if (tampon == nullptr)
        return false;
    const IssueOptions issue =
        lisOptions(static_cast<int>(arguments.size()), arguments.data(), &l->options->fil, tampon, tampon);
    std::fclose(tampon);
    std::string message = texte != nullptr ? std::string(texte, taille) : std::string();
    std::free(texte);
    const std::string prefixeFil = "fil: ";
    // Only a leading "fil: " is renamed; later lines of the message keep theirs.
    if (message.compare(0, prefixeFil.size(), prefixeFil) == 0)
        message = std::string(programme) + ": " + message.substr(prefixeFil.size());
    // On Lancer the message is a warning or empty, and is kept. Any other outcome prints it at
    // once and fails.
    if (issue == IssueOptions::Lancer)
    {
        l->avertissement = message;
        return true;
    }
    std::fprintf(erreurs, "%s", message.c_str());
    return false;
}

// Each rod's text of a list of one value for every rod or one per rod, as fil's table took it.
std::vector<std::string> textesParTige(const char* texte, int masses)
{
    // Splits at every comma and keeps empty fields: "10,,20" gives "10", "", "20". The texts stay
    // as typed, so commandeFil repeats them exactly.
    std::vector<std::string> textes;
    std::string courant;
    for (const char* p = texte;; ++p)
    {
        if (*p == ',' || *p == '\0')
        {
            textes.push_back(courant);
            courant.clear();
            if (*p == '\0')
                break;
        }
        else
            courant.push_back(*p);
    }
    // A single value is copied to every rod: "90" with 3 masses gives three "90". Any other count
    // is kept as fil's table accepted it.
    if (textes.size() == 1)
        textes.assign(static_cast<std::size_t>(masses), textes[0]);
    return textes;
}

// What can only be checked once every option is read.
bool verifieEnsemble(const LectureCarte& l, std::FILE* erreurs)
{
    OptionsCarte* o = l.options;
    const int n = o->fil.masses;
    // For example, --masses 2 --rods 1,3 passes litTiges but is refused here, with "from 1 to 2"
    // as the accepted range.
    if (o->tigeX >= n || o->tigeY >= n)
    {
        const std::string tiges = std::to_string(o->tigeX + 1) + "," + std::to_string(o->tigeY + 1);
        ecritErreur(erreurs, "--rods", tiges.c_str(),
                    ("two different rods from 1 to " + std::to_string(n)).c_str());
        return false;
    }
    // reellesTexte holds name-then-value pairs, so entry 0 is the first real option's name.
    if (o->mode == ModeCarte::Vecteur && !o->reellesTexte.empty())
    {
        std::fprintf(erreurs,
                     "%s: --mode: 'vector' is the unit double pendulum only; accepted without %s: exact.\n",
                     programme, o->reellesTexte[0].c_str());
        return false;
    }
    if (o->mode == ModeCarte::Vecteur && o->mesure == MesureCarte::Lyapunov)
    {
        std::fprintf(erreurs,
                     "%s: --mode: 'vector' measures flips only; accepted with --measure lyapunov: exact.\n",
                     programme);
        return false;
    }
    // Runs after lisChaine, so masses and integrator are the values fil's table settled on,
    // defaults included.
    if (o->mode == ModeCarte::Vecteur && (n != 2 || o->fil.integrateur != Integrateur::RK4Classique))
    {
        std::fprintf(erreurs,
                     "%s: --mode: 'vector' is the double pendulum by classic RK4 only; accepted with "
                     "--masses 2 --integrator rk4.\n",
                     programme);
        return false;
    }
    // Only rods that keep their --angles value are tested; the two axis rods take each pixel's
    // angles instead.
    for (int k = 0; k < n; ++k)
    {
        // The message quotes anglesTexte[k], the rod's text as the user gave it.
        if (k == o->tigeX || k == o->tigeY || !estBasculee(1, &o->fil.angles[static_cast<std::size_t>(k)]))
            continue;
        std::fprintf(erreurs,
                     "%s: --angles: rod %d starts at %s degrees, flipped already; accepted for the rods "
                     "off the axes: -180 to 180.\n",
                     programme, k + 1, o->anglesTexte[static_cast<std::size_t>(k)].c_str());
        return false;
    }
    // --pixel may precede --size, so its bounds are checked only here: with a 256 x 256 map,
    // "256,0" is refused.
    if (o->pixel && (o->pixelX >= o->largeur || o->pixelY >= o->hauteur))
    {
        const std::string acceptees =
            "X below " + std::to_string(o->largeur) + " and Y below " + std::to_string(o->hauteur);
        ecritErreur(erreurs, "--pixel", l.pixel, acceptees.c_str());
        return false;
    }
    return true;
}

const char* nomMethode(MethodeAccelerations m)
{
    // Any method other than Lineaire is named "dense".
    return m == MethodeAccelerations::Lineaire ? "linear" : "dense";
}

// Texts joined by commas.
std::string joint(const std::vector<std::string>& textes)
{
    std::string liste;
    for (std::size_t k = 0; k < textes.size(); ++k)
        liste += (k > 0 ? "," : "") + textes[k];
    return liste;
}

// The real pendulum's settings, each only when it is not the unit chain's (so that a unit chain's
// line is as it was), with the keys of fil's CSV.
std::string decritReels(const OptionsFil& f)
{
    std::string texte;
    // A list that is empty adds nothing, leaving the line as it would be without the option.
    const auto liste = [&texte](const char* cle, const ValeursTiges& v) {
        std::vector<std::string> valeurs;
        for (double x : v)
            valeurs.push_back(enTexte(x));
        if (!valeurs.empty())
            texte += std::string(" ") + cle + "=" + joint(valeurs);
    };
    liste("lengths_m", f.longueurs);
    liste("mass_values_kg", f.valeursMasses);
    liste("joint_friction_N_m_s", f.frottements);
    liste("air_drag_kg_s", f.trainees);
    // Pulsation and phases are written only when one of the two amplitudes is non-zero.
    if (f.entrainementX == 0.0 && f.entrainementY == 0.0)
        return texte;
    return texte + " drive_x_m=" + enTexte(f.entrainementX) + " drive_y_m=" + enTexte(f.entrainementY) +
           " drive_omega_rad_s=" + enTexte(f.pulsationEntrainement) + " drive_phase_deg=" +
           enTexte(f.phasesEntrainement[0]) + "," + enTexte(f.phasesEntrainement[1]);
}
} // namespace

// to_chars with no format gives the shortest text that reads back to the same bits: 0.1 gives
// "0.1", 10.0 gives "10", and 1e6 gives "1e+06". 32 characters hold any double.
std::string enTexte(double valeur)
{
    char texte[32];
    const std::to_chars_result r = std::to_chars(texte, texte + sizeof texte, valeur);
    return std::string(texte, r.ptr);
}

IssueOptions lisOptionsCarte(int argc, const char* const argv[], OptionsCarte* o, std::FILE* sortie,
                             std::FILE* erreurs)
{
    metDefauts(o);
    // The fields follow LectureCarte's order: the seeded chain pairs, no --angles or --velocities
    // yet, "rk4", no --pixel text, and no warning.
    LectureCarte l{o, {"--masses", "2", "--integrator", "rk4"}, nullptr, nullptr, "rk4", nullptr, {}};
    // Arguments are read left to right and the first refusal stops the loop. "--size 0 --help"
    // fails before --help is reached.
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
            std::fprintf(sortie, "%s %s\n", programme, FIL_VERSION);
            return IssueOptions::Version;
        }
        // Order of tries: the map's table, then fil's chain options, then the refused list, then
        // unknown.
        const int carte = lisOptionCarte(argc, argv, &i, &l, erreurs);
        if (carte < 0)
            return IssueOptions::Erreur;
        if (carte > 0 || gardeOptionChaine(argc, argv, &i, &l) > 0)
            continue;
        bool refusee = false;
        for (const auto& r : optionsRefusees)
            if (longueurNom(argument, r.nom) != 0)
            {
                std::fprintf(erreurs, "%s: %s: not an option of a map (%s).\n", programme, r.nom, r.raison);
                refusee = true;
            }
        if (!refusee)
            ecritInconnue(erreurs, argument);
        return IssueOptions::Erreur;
    }
    // Checked after the loop because --measure may come after --lyapunov-every.
    if (o->mesure != MesureCarte::Lyapunov && !o->intervalleLyapunovTexte.empty())
    {
        std::fprintf(erreurs, "%s: --lyapunov-every: only with --measure lyapunov.\n", programme);
        return IssueOptions::Erreur;
    }
    // Must come before the per-rod texts, which need the number of masses that fil's table
    // settled.
    if (!lisChaine(&l, erreurs))
        return IssueOptions::Erreur;
    o->integrateurTexte = l.integrateur;
    // When --angles or --velocities is absent, "90" or "0" is copied to every rod.
    // verifieEnsemble, called next, reads these texts.
    o->anglesTexte = textesParTige(l.angles ? l.angles : "90", o->fil.masses);
    o->vitessesTexte = textesParTige(l.vitesses ? l.vitesses : "0", o->fil.masses);
    if (!verifieEnsemble(l, erreurs))
        return IssueOptions::Erreur;
    // fil's warning, if any, is printed only once the command line is accepted.
    std::fprintf(erreurs, "%s", l.avertissement.c_str());
    return IssueOptions::Lancer;
}

ParametresCarte parametresCarte(const OptionsCarte* o)
{
    const OptionsFil& f = o->fil;
    ParametresCarte p{};
    // The chain points into o->fil's angle and velocity arrays, so the returned parameters hold
    // only while *o lives and stays unchanged.
    p.chaine = ParametresChaine{f.masses,     f.integrateur,  f.intervalleTemps, f.seuilVitesse, f.gravite,
                                &f.angles[0], &f.vitesses[0], f.methode,         nullptr};
    metPendulesReels(&f, &p.chaine); // the real pendulum, as fil sets it up from the same options
    p.tigeX = o->tigeX;
    p.tigeY = o->tigeY;
    p.xMin = o->xMin;
    p.xMax = o->xMax;
    p.yMin = o->yMin;
    p.yMax = o->yMax;
    p.largeur = o->largeur;
    p.hauteur = o->hauteur;
    // As fil counts the steps of its --duration.
    p.pasMax = static_cast<long>(std::llround(o->duree / f.intervalleTemps));
    p.mode = o->mode;
    p.mesure = o->mesure;
    // As fil sets its measure up (its --lyapunov 1): the largest exponent, the interval given or its default.
    const long intervalle = f.chaos.intervalle != 0 ? f.chaos.intervalle : intervalleLyapunovParDefaut;
    p.lyapunov = ParametresLyapunov{1, static_cast<int>(intervalle), ecartLyapunov};
    return p;
}

// Builds the line that the resume file holds and that ouvreReprise compares. The axis rods' angles
// show as "*", since each pixel sets them, so changing those values keeps a resume. The paths,
// --threads, --png and --overwrite are not in it, so changing them still resumes.
std::string decritCarte(const OptionsCarte* o, const ParametresCarte* p)
{
    const OptionsFil& f = o->fil;
    std::vector<std::string> angles, vitesses;
    for (int k = 0; k < f.masses; ++k)
    {
        const bool axe = k == o->tigeX || k == o->tigeY;
        angles.push_back(axe ? "*" : enTexte(f.angles[static_cast<std::size_t>(k)]));
        vitesses.push_back(enTexte(f.vitesses[static_cast<std::size_t>(k)]));
    }
    return "masses=" + std::to_string(f.masses) + " integrator=" + o->integrateurTexte +
           " accelerations=" + nomMethode(f.methode) + " step_s=" + enTexte(f.intervalleTemps) +
           " threshold_rad_s=" + enTexte(f.seuilVitesse) + " gravity_s-2=" + enTexte(f.gravite) +
           " theta0_rad=" + joint(angles) + " omega0_rad_s=" + joint(vitesses) + decritReels(o->fil) +
           " rods=" + std::to_string(o->tigeX + 1) + "," + std::to_string(o->tigeY + 1) +
           " x_deg=" + enTexte(o->xMin) + "," + enTexte(o->xMax) + " y_deg=" + enTexte(o->yMin) + "," +
           enTexte(o->yMax) + " size=" + std::to_string(o->largeur) + "x" + std::to_string(o->hauteur) +
           " steps=" + std::to_string(p->pasMax) + " tile=" + std::to_string(coteTuile) +
           " mode=" + (o->mode == ModeCarte::Vecteur ? "vector" : "exact") +
           (o->mesure == MesureCarte::Lyapunov
                ? " measure=lyapunov lyapunov_every_steps=" + std::to_string(p->lyapunov.intervalle)
                : "");
}

// Gives the map's own options for a command line: size and chain settings, with measure=lyapunov
// added only for a Lyapunov map.
std::vector<std::string> optionsTrace(const OptionsCarte* o)
{
    // Joined to their option, so that a value starting with '-' is not read as an option.
    const OptionsFil& f = o->fil;
    std::vector<std::string> c{"--masses=" + std::to_string(f.masses),
                               "--integrator=" + o->integrateurTexte,
                               "--step=" + enTexte(f.intervalleTemps),
                               "--gravity=" + enTexte(f.gravite),
                               "--velocities=" + joint(o->vitessesTexte),
                               "--duration=" + enTexte(o->duree),
                               "--rods=" + std::to_string(o->tigeX + 1) + "," + std::to_string(o->tigeY + 1),
                               "--x-range=" + enTexte(o->xMin) + "," + enTexte(o->xMax),
                               "--y-range=" + enTexte(o->yMin) + "," + enTexte(o->yMax),
                               std::string("--mode=") + (o->mode == ModeCarte::Vecteur ? "vector" : "exact")};
    // A flip map's command stays as it was.
    if (o->mesure == MesureCarte::Lyapunov)
        c.emplace_back("--measure=lyapunov");
    return c;
}

// Builds fil's arguments for pixel (colonne, rangee). The two axis rods get that pixel's angles
// from angleColonne and angleRangee; every other rod keeps the user's text. The real-pendulum
// pairs are then repeated as given.
std::vector<std::string> commandeFil(const OptionsCarte* o, const ParametresCarte* p, int colonne, int rangee,
                                     bool avecCsv)
{
    const OptionsFil& f = o->fil;
    std::vector<std::string> angles = o->anglesTexte;
    angles[static_cast<std::size_t>(o->tigeX)] = enTexte(angleColonne(p, colonne));
    angles[static_cast<std::size_t>(o->tigeY)] = enTexte(angleRangee(p, rangee));
    std::vector<std::string> c{"--masses",        std::to_string(f.masses),
                               "--integrator",    o->integrateurTexte,
                               "--accelerations", nomMethode(f.methode),
                               "--step",          enTexte(f.intervalleTemps),
                               "--threshold",     enTexte(f.seuilVitesse),
                               "--gravity",       enTexte(f.gravite),
                               "--angles",        joint(angles),
                               "--velocities",    joint(o->vitessesTexte)};
    c.insert(c.end(), o->reellesTexte.begin(), o->reellesTexte.end());
    // Example: pixel 3,7 writes pixel_3_7.csv, and pixel_3_7_lyapunov.csv for a Lyapunov map.
    const std::string nom = "pixel_" + std::to_string(colonne) + "_" + std::to_string(rangee);
    // Without the CSV, no --duration is passed, so fil runs the start in its window.
    if (avecCsv)
        c.insert(c.end(), {"--csv", nom + ".csv", "--duration", enTexte(o->duree)});
    if (avecCsv && o->mesure == MesureCarte::Lyapunov)
    {
        c.insert(c.end(), {"--lyapunov", "1", "--lyapunov-csv", nom + "_lyapunov.csv"});
        // The interval is repeated only when the user gave one; otherwise fil uses its own
        // default, as parametresCarte does.
        if (!o->intervalleLyapunovTexte.empty())
            c.insert(c.end(), {"--lyapunov-every", o->intervalleLyapunovTexte});
    }
    return c;
}
