// fil_carte run as a user runs it: its pixels against fil --csv runs of the same starts, the
// starts that energy forbids to flip, a run killed and resumed, the same bytes whatever the
// threads and processes, and its refusals.

#include "ArithmetiqueFil.h" // pi
#include "Fichiers.h" // DossierTemporaire, litFichier, litRangees

#include <algorithm> // std::find
#include <charconv>  // std::from_chars, std::to_chars
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib> // mkdtemp
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto delaiFin = 120s; // only tells a hang from a slow machine

// Starts a program in the directory, its standard streams into files beside it (input from
// /dev/null, as under CI), "NAME=value" added to its environment.
pid_t demarre(const std::string& executable, const std::vector<std::string>& arguments,
              const fs::path& dossier, const std::vector<std::string>& environnement = {})
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int sortie = ::open((dossier.string() + ".sortie").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int erreurs =
            ::open((dossier.string() + ".erreurs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int vide = ::open("/dev/null", O_RDONLY);
        if (sortie < 0 || erreurs < 0 || vide < 0 || ::chdir(dossier.c_str()) != 0)
            _exit(126);
        ::dup2(sortie, STDOUT_FILENO);
        ::dup2(erreurs, STDERR_FILENO);
        ::dup2(vide, STDIN_FILENO);
        for (const std::string& v : environnement)
            putenv(const_cast<char*>(v.c_str()));
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

struct Execution
{
    int statut = -1;     // exit status, -1 when it did not end by exit in time
    std::string sortie;  // its standard output
    std::string erreurs; // its standard error stream
};

Execution attends(pid_t pid, const fs::path& dossier)
{
    Execution e;
    int statut = 0;
    const auto limite = std::chrono::steady_clock::now() + delaiFin;
    pid_t fini = 0;
    while ((fini = waitpid(pid, &statut, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(5ms);
    if (fini == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &statut, 0);
    }
    else if (WIFEXITED(statut))
        e.statut = WEXITSTATUS(statut);
    e.sortie = litFichier(dossier.string() + ".sortie");
    e.erreurs = litFichier(dossier.string() + ".erreurs");
    return e;
}

Execution lance(const std::string& executable, const std::vector<std::string>& arguments,
                const fs::path& dossier, const std::vector<std::string>& environnement = {})
{
    return attends(demarre(executable, arguments, dossier, environnement), dossier);
}

Execution carte(const std::vector<std::string>& arguments, const fs::path& dossier)
{
    return lance(CARTE_EXECUTABLE, arguments, dossier);
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A .npy map: its header checked to the byte against the format it must have (version 1.0,
// '<f8', C order), then its doubles.
struct Npy
{
    int largeur = 0;
    int hauteur = 0;
    std::vector<double> valeurs;
    double en(int i, int j) const
    {
        return valeurs[static_cast<std::size_t>(j * largeur + i)];
    }
};

Npy litNpy(const fs::path& chemin, int largeur, int hauteur)
{
    Npy n;
    const std::string octets = litFichier(chemin);
    std::string dictionnaire = "{'descr': '<f8', 'fortran_order': False, 'shape': (" +
                               std::to_string(hauteur) + ", " + std::to_string(largeur) + "), }";
    const std::size_t longueur = octets.size() >= 10 ? static_cast<unsigned char>(octets[8]) +
                                                           256u * static_cast<unsigned char>(octets[9])
                                                     : 0;
    EXPECT_EQ(octets.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    EXPECT_EQ((10 + longueur) % 64, 0u);
    dictionnaire.append(longueur - dictionnaire.size() - 1, ' ');
    EXPECT_EQ(octets.substr(10, longueur), dictionnaire + "\n");
    EXPECT_EQ(octets.size(), 10 + longueur + 8u * static_cast<std::size_t>(largeur * hauteur));
    if (octets.size() != 10 + longueur + 8u * static_cast<std::size_t>(largeur * hauteur))
        return n;
    n.largeur = largeur;
    n.hauteur = hauteur;
    n.valeurs.resize(static_cast<std::size_t>(largeur * hauteur));
    for (std::size_t k = 0; k < n.valeurs.size(); ++k)
    {
        unsigned long long bits = 0;
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) |
                   static_cast<unsigned char>(octets[10 + longueur + 8 * k + static_cast<std::size_t>(b)]);
        std::memcpy(&n.valeurs[k], &bits, sizeof(double));
    }
    return n;
}

// The flip time of a run of fil --csv (every step): the time of the first row after the start in
// which a rod's angle from the downward vertical, theta + pi/2, lies outside [-pi, pi]; +inf
// when the run went the whole duration without one (status 0), NaN when it stopped before
// (status 3: runaway, 1: a system not solved).
double basculeSelonFil(const std::vector<std::string>& commande, int masses, const fs::path& dossier,
                       const std::string& csv)
{
    const Execution e = lance(FIL_EXECUTABLE, commande, dossier);
    EXPECT_TRUE(e.statut == 0 || e.statut == 1 || e.statut == 3) << e.erreurs;
    const auto rangees = litRangees(dossier / csv);
    EXPECT_FALSE(rangees.empty());
    for (std::size_t r = 1; r < rangees.size(); ++r)
        for (int k = 1; k <= masses; ++k)
            if (std::fabs(rangees[r][static_cast<std::size_t>(k)] + pi / 2) > pi)
                return rangees[r][0];
    return e.statut == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

std::string enTexte(double v)
{
    char texte[32];
    const auto r = std::to_chars(texte, texte + sizeof texte, v);
    return std::string(texte, r.ptr);
}

// The last line of a text that starts with `debut`.
std::string ligneQuiCommencePar(const std::string& texte, const std::string& debut)
{
    std::istringstream lignes(texte);
    std::string ligne, trouvee;
    while (std::getline(lignes, ligne))
        if (ligne.compare(0, debut.size(), debut) == 0)
            trouvee = ligne;
    return trouvee;
}

std::vector<std::string> mots(const std::string& ligne)
{
    std::istringstream flux(ligne);
    std::vector<std::string> m;
    std::string mot;
    while (flux >> mot)
        m.push_back(mot);
    return m;
}

bool memeValeur(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The map of these options, made in the folder (a map left there by another case removed first).
Npy carteDe(const std::vector<std::string>& options, int largeur, int hauteur, const fs::path& dossier)
{
    fs::remove(dossier / "map.npy");
    const Execution e = carte(options, dossier);
    EXPECT_EQ(e.statut, 0) << e.erreurs;
    return litNpy(dossier / "map.npy", largeur, hauteur);
}

// The words of the last fil command that fil_carte --pixel I,J prints for the map of these options.
std::vector<std::string> commandePixel(const std::vector<std::string>& options, int i, int j,
                                       const fs::path& dossier)
{
    const Execution p = carte(plus(options, {"--pixel", std::to_string(i) + "," + std::to_string(j)}), dossier);
    EXPECT_EQ(p.statut, 0) << p.erreurs;
    const std::vector<std::string> commande = mots(ligneQuiCommencePar(p.sortie, "fil "));
    EXPECT_FALSE(commande.empty()) << p.sortie;
    return commande;
}

std::size_t compteLignes(const std::string& texte)
{
    std::size_t n = 0;
    for (char c : texte)
        n += c == '\n' ? 1 : 0;
    return n;
}
} // namespace

// Each pixel of these small maps is, bit for bit, the flip time that fil --csv gives for the fil
// command that fil_carte --pixel prints for it; and that command starts where the pixel's cell
// is centred. Starts that flip at once, late, never, or stop at a runaway first; every
// integrator; the double and the triple pendulum with each integrator that the exact mode steps
// over lanes; a chain of four on the linear method.
TEST(Carte, ChaquePixelEstLeTempsDeBasculeDeFilCsv)
{
    struct Cas
    {
        const char* nom;
        int masses;
        int tigeX, tigeY; // from 1
        double xMin, xMax, yMin, yMax;
        int largeur, hauteur;
        const char* duree;
        std::vector<std::string> options;     // fil's chain options beyond --masses
        std::vector<std::string> anglesFixes; // each rod's --angles text (the axes' replaced), or none
        const char* attendu;                  // what the map must show: "early", "late", "never", "nan" or ""
    };
    // One case on one or two lines.
    // clang-format off
    const Cas cas[] = {
        {"flips within 0.2 s", 2, 1, 2, 168, 172, 168, 172, 1, 1, "1", {}, {}, "early"},
        {"flips after 9.7 s", 2, 1, 2, 12, 16, -168, -164, 1, 1, "10", {}, {}, "late"},
        {"never flips", 2, 1, 2, 28, 32, 28, 32, 1, 1, "3", {}, {}, "never"},
        {"rk4 on a 3 x 2 map", 2, 1, 2, 100, 160, -60, 60, 3, 2, "3", {}, {}, ""},
        {"four-stage, each start from its own remembered velocities", 2, 1, 2, 140, 160, 10, 30, 3, 2, "3",
         {"--integrator", "four-stage"}, {}, ""},
        {"rattle", 2, 1, 2, 100, 160, -60, 60, 3, 2, "3", {"--integrator", "rattle"}, {}, ""},
        {"euler", 2, 1, 2, 80, 120, 60, 100, 2, 2, "2", {"--integrator", "euler"}, {}, ""},
        {"euler stopped by the threshold", 2, 1, 2, 89, 91, -1, 1, 1, 1, "5",
         {"--integrator", "euler", "--step", "0.01", "--threshold", "10"}, {}, "nan"},
        {"starting velocities", 2, 1, 2, 20, 40, 20, 40, 2, 1, "2", {"--velocities", "400,-200"}, {}, ""},
        {"triple pendulum, rods 2 and 3", 3, 2, 3, 100, 180, 100, 180, 2, 2, "2",
         {"--angles", "10"}, {"10", "10", "10"}, ""},
        {"chain of four, linear method, rods 1 and 4", 4, 1, 4, 120, 170, -40, 40, 2, 1, "1",
         {"--accelerations", "linear", "--angles", "0,5,-5,0"}, {"0", "5", "-5", "0"}, ""},
        // The exact mode's lanes: each integrator they step, for the double and the triple pendulum.
        {"double, four-stage, flips after 9.7 s", 2, 1, 2, 12, 16, -168, -164, 1, 1, "10",
         {"--integrator", "four-stage"}, {}, "late"},
        {"double, euler, flips within 0.2 s", 2, 1, 2, 168, 172, 168, 172, 1, 1, "1",
         {"--integrator", "euler"}, {}, "early"},
        {"triple, rk4, flips after 11.6 s", 3, 1, 2, 85.4375, 86.4375, 46.0625, 47.0625, 1, 1, "12",
         {"--angles", "0"}, {"0", "0", "0"}, "late"},
        {"triple, four-stage, flips after 11 s", 3, 1, 2, 67.9375, 68.9375, 67.9375, 68.9375, 1, 1, "12",
         {"--integrator", "four-stage", "--angles", "0"}, {"0", "0", "0"}, "late"},
        {"triple, four-stage, flips within 0.2 s", 3, 1, 2, 142, 143, 172, 173, 1, 1, "1",
         {"--integrator", "four-stage", "--angles", "0"}, {"0", "0", "0"}, "early"},
        {"triple, four-stage, never flips", 3, 1, 2, 10, 20, 10, 20, 1, 1, "3",
         {"--integrator", "four-stage", "--angles", "0"}, {"0", "0", "0"}, "never"},
        {"triple, euler, on a 2 x 2 map", 3, 1, 2, 100, 180, 100, 180, 2, 2, "2",
         {"--integrator", "euler", "--angles", "0"}, {"0", "0", "0"}, ""},
        {"triple, euler stopped by the threshold", 3, 1, 2, 89, 91, -1, 1, 1, 1, "5",
         {"--integrator", "euler", "--step", "0.01", "--threshold", "10", "--angles", "0"}, {"0", "0", "0"}, "nan"},
    };
    // clang-format on
    DossierTemporaire dossier;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const std::vector<std::string> options = plus(
            {"--masses", std::to_string(c.masses), "--rods",
             std::to_string(c.tigeX) + "," + std::to_string(c.tigeY), "--x-range",
             enTexte(c.xMin) + "," + enTexte(c.xMax), "--y-range", enTexte(c.yMin) + "," + enTexte(c.yMax),
             "--size", std::to_string(c.largeur) + "x" + std::to_string(c.hauteur), "--duration", c.duree,
             "--threads", "1"},
            c.options);
        const Npy n = carteDe(options, c.largeur, c.hauteur, dossier.chemin);
        ASSERT_EQ(n.valeurs.size(), static_cast<std::size_t>(c.largeur * c.hauteur));
        for (int j = 0; j < c.hauteur; ++j)
            for (int i = 0; i < c.largeur; ++i)
            {
                SCOPED_TRACE("pixel " + std::to_string(i) + "," + std::to_string(j));
                std::vector<std::string> commande = commandePixel(options, i, j, dossier.chemin);
                ASSERT_FALSE(commande.empty());
                // The start: the centre of the pixel's cell, in the shortest text of its double.
                const double x = c.xMin + (c.xMax - c.xMin) * (2.0 * i + 1.0) / (2.0 * c.largeur);
                const double y = c.yMin + (c.yMax - c.yMin) * (2.0 * j + 1.0) / (2.0 * c.hauteur);
                std::vector<std::string> angles = c.anglesFixes;
                angles.resize(static_cast<std::size_t>(c.masses));
                angles[static_cast<std::size_t>(c.tigeX - 1)] = enTexte(x);
                angles[static_cast<std::size_t>(c.tigeY - 1)] = enTexte(y);
                std::string liste;
                for (const std::string& a : angles)
                    liste += (liste.empty() ? "" : ",") + a;
                const auto ouAngles = std::find(commande.begin(), commande.end(), "--angles");
                ASSERT_NE(ouAngles, commande.end());
                EXPECT_EQ(*(ouAngles + 1), liste);
                const auto ouCsv = std::find(commande.begin(), commande.end(), "--csv");
                ASSERT_NE(ouCsv, commande.end());
                const std::string csv = *(ouCsv + 1);
                commande.erase(commande.begin()); // "fil"
                const double attendu = basculeSelonFil(commande, c.masses, dossier.chemin, csv);
                EXPECT_TRUE(memeValeur(n.en(i, j), attendu)) << "map " << n.en(i, j) << ", fil " << attendu;
                // The case is what its name says.
                const std::string quoi = c.attendu;
                EXPECT_TRUE(quoi != "early" || attendu < 0.2) << attendu;
                EXPECT_TRUE(quoi != "late" || attendu > 9.0) << attendu;
                EXPECT_TRUE(quoi != "never" || std::isinf(attendu)) << attendu;
                EXPECT_TRUE(quoi != "nan" || std::isnan(attendu)) << attendu;
            }
    }
}

namespace
{
// The largest exponent of fil's single run: lyap_1 of the last row of its --lyapunov-csv (after
// its two header lines, as fil's CSV), written with 17 digits, which read back as the same double.
// NaN when the run stopped (status 3: runaway, 1: a system not solved).
double exposantSelonFil(const std::vector<std::string>& commande, const fs::path& dossier, const std::string& csv)
{
    const Execution e = lance(FIL_EXECUTABLE, commande, dossier);
    EXPECT_TRUE(e.statut == 0 || e.statut == 1 || e.statut == 3) << e.erreurs;
    const auto rangees = litRangees(dossier / csv);
    if (e.statut != 0 || rangees.empty() || rangees.back().size() != 2)
        return std::numeric_limits<double>::quiet_NaN();
    return rangees.back()[1];
}

// The argument after `nom` in a command.
std::string valeurDe(const std::vector<std::string>& commande, const char* nom)
{
    const auto ou = std::find(commande.begin(), commande.end(), nom);
    return ou == commande.end() || ou + 1 == commande.end() ? std::string() : *(ou + 1);
}
} // namespace

// Each pixel of these small Lyapunov maps is, bit for bit, the last estimate of the largest
// exponent that fil --lyapunov 1 writes for the fil command that fil_carte --pixel prints for it:
// regular and chaotic starts of the double pendulum, another integrator, another interval between
// the QRs with a duration that is not a whole number of them, a triple pendulum, and a run
// stopped by the threshold, whose pixel is NaN.
TEST(Carte, ChaquePixelLyapunovEstLExposantDeFil)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::string> options;
        int largeur, hauteur;
        const char* attendu; // "regular" (below 1/s), "chaotic" (above 2/s), "nan" or ""
    };
    // clang-format off
    const Cas cas[] = {
        {"near rest", {"--x-range", "-10,10", "--y-range", "-10,10", "--duration", "3"}, 1, 1, "regular"},
        {"released high", {"--x-range", "120,140", "--y-range", "150,170", "--duration", "3"}, 1, 1, "chaotic"},
        {"rk4 on a 3 x 2 map", {"--x-range", "0,180", "--y-range", "-90,90", "--duration", "2"}, 3, 2, ""},
        {"four-stage, QR every 7 steps over 1003 steps",
         {"--integrator", "four-stage", "--lyapunov-every", "7", "--x-range", "90,150", "--y-range", "90,150",
          "--duration", "1.003"}, 2, 1, ""},
        {"triple pendulum, rods 2 and 3", {"--masses", "3", "--rods", "2,3", "--angles", "20", "--x-range",
         "100,180", "--y-range", "100,180", "--duration", "1"}, 2, 1, ""},
        {"euler stopped by the threshold", {"--integrator", "euler", "--step", "0.01", "--threshold", "10",
         "--x-range", "89,91", "--y-range", "-1,1", "--duration", "5"}, 1, 1, "nan"},
    };
    // clang-format on
    DossierTemporaire dossier;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const std::vector<std::string> options =
            plus({"--measure", "lyapunov", "--threads", "1", "--size",
                  std::to_string(c.largeur) + "x" + std::to_string(c.hauteur)},
                 c.options);
        const Npy n = carteDe(options, c.largeur, c.hauteur, dossier.chemin);
        ASSERT_EQ(n.valeurs.size(), static_cast<std::size_t>(c.largeur * c.hauteur));
        for (int j = 0; j < c.hauteur; ++j)
            for (int i = 0; i < c.largeur; ++i)
            {
                SCOPED_TRACE("pixel " + std::to_string(i) + "," + std::to_string(j));
                std::vector<std::string> commande = commandePixel(options, i, j, dossier.chemin);
                ASSERT_EQ(valeurDe(commande, "--lyapunov"), "1");
                const std::string csv = valeurDe(commande, "--lyapunov-csv");
                ASSERT_FALSE(csv.empty());
                commande.erase(commande.begin()); // "fil"
                const double attendu = exposantSelonFil(commande, dossier.chemin, csv);
                EXPECT_TRUE(memeValeur(n.en(i, j), attendu)) << "map " << n.en(i, j) << ", fil " << attendu;
                const std::string quoi = c.attendu;
                EXPECT_TRUE(quoi != "regular" || std::fabs(attendu) < 1.0) << attendu;
                EXPECT_TRUE(quoi != "chaotic" || attendu > 2.0) << attendu;
                EXPECT_TRUE(quoi != "nan" || std::isnan(attendu)) << attendu;
            }
    }
}

// From rest, the energy is conserved: with unit masses and rods, the potential (per g) of angles
// phi_i from the downward vertical is -sum_i w_i cos phi_i, w_i = N - i masses at or beyond rod i
// (from 0). The lowest potential of a flipped chain has the last rod straight up and the others
// hanging, -(sum_i w_i - 2). A start with sum_i w_i cos phi_i > sum_i w_i - 2 therefore never
// flips: its pixel must read +inf. (The margin covers the integrator's drift in energy.)
TEST(Carte, UnDepartSousLEnergieDuBasculementNeBasculeJamais)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::string> options;
        int masses;
        double fixe; // rad from the downward vertical: the third rod's angle, for the triple
    };
    const Cas cas[] = {
        {"double pendulum", {"--masses", "2", "--size", "20", "--duration", "4"}, 2, 0.0},
        {"double pendulum, vector mode",
         {"--masses", "2", "--size", "20", "--duration", "4", "--mode", "vector"},
         2,
         0.0},
        {"triple pendulum, rods 1 and 2, rod 3 hanging",
         {"--masses", "3", "--rods", "1,2", "--angles", "0", "--size", "16", "--duration", "2"},
         3,
         0.0},
        {"double pendulum, four-stage",
         {"--masses", "2", "--integrator", "four-stage", "--size", "20", "--duration", "4"},
         2,
         0.0},
        {"triple pendulum, four-stage",
         {"--masses", "3", "--integrator", "four-stage", "--rods", "1,2", "--angles", "0", "--size", "16",
          "--duration", "2"},
         3,
         0.0},
    };
    DossierTemporaire dossier;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        fs::remove(dossier.chemin / "map.npy");
        const Execution e = carte(c.options, dossier.chemin);
        ASSERT_EQ(e.statut, 0) << e.erreurs;
        const int cote = c.masses == 2 ? 20 : 16;
        const Npy n = litNpy(dossier.chemin / "map.npy", cote, cote);
        ASSERT_EQ(n.valeurs.size(), static_cast<std::size_t>(cote * cote));
        int interdits = 0, bascules = 0;
        for (int j = 0; j < cote; ++j)
            for (int i = 0; i < cote; ++i)
            {
                const double phi[3] = {(-180.0 + 360.0 * (2 * i + 1) / (2.0 * cote)) * pi / 180,
                                       (-180.0 + 360.0 * (2 * j + 1) / (2.0 * cote)) * pi / 180, c.fixe};
                double energie = 0.0, somme = 0.0;
                for (int k = 0; k < c.masses; ++k)
                {
                    energie += (c.masses - k) * std::cos(phi[k]);
                    somme += c.masses - k;
                }
                bascules += std::isfinite(n.en(i, j)) ? 1 : 0;
                if (energie > somme - 2 + 0.01)
                {
                    ++interdits;
                    EXPECT_TRUE(std::isinf(n.en(i, j))) << "pixel " << i << "," << j << ": " << n.en(i, j);
                }
            }
        EXPECT_GT(interdits, cote * cote / 10); // the test is not empty
        EXPECT_GT(bascules, cote * cote / 10);  // and the map is not all +inf
    }
}

// The vector mode steps its own closed-form equations with its own sine and cosine: its map is
// the exact one but for a few chaotic starts, which flip at nearly the same time.
TEST(Carte, LeModeVecteurDonneLaCarteExacteAQuelquesPixelsPres)
{
    const std::vector<std::string> options{"--size", "32", "--duration", "4"};
    DossierTemporaire exact, vecteur;
    ASSERT_EQ(carte(options, exact.chemin).statut, 0);
    ASSERT_EQ(carte(plus(options, {"--mode", "vector"}), vecteur.chemin).statut, 0);
    const Npy a = litNpy(exact.chemin / "map.npy", 32, 32);
    const Npy b = litNpy(vecteur.chemin / "map.npy", 32, 32);
    ASSERT_EQ(a.valeurs.size(), b.valeurs.size());
    int differents = 0, basculent = 0;
    for (std::size_t k = 0; k < a.valeurs.size(); ++k)
    {
        const double x = a.valeurs[k], y = b.valeurs[k];
        basculent += std::isfinite(x) ? 1 : 0;
        if (memeValeur(x, y))
            continue;
        ++differents;
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::fabs(x - y) < 0.05 * x)
            << k << ": " << x << ", " << y;
    }
    EXPECT_LE(differents, 10);
    EXPECT_GT(basculent, 300);
}

namespace
{
// The size of the resume file's header: its two lines.
std::size_t tailleEntete(const std::string& octets)
{
    const std::size_t premiere = octets.find('\n');
    const std::size_t seconde = premiere == std::string::npos ? premiere : octets.find('\n', premiere + 1);
    return seconde == std::string::npos ? 0 : seconde + 1;
}

// UnCalculTueReprendEtDonneLaMemeCarte on the map of these options.
void verifieReprise(const std::vector<std::string>& options)
{
    DossierTemporaire reference;
    const Execution r = carte(plus(options, {"--threads", "2"}), reference.chemin);
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    const std::string attendu = litFichier(reference.chemin / "map.npy");
    ASSERT_FALSE(attendu.empty());

    for (const bool coupe : {false, true})
    {
        SCOPED_TRACE(coupe ? "last record cut short" : "killed between records");
        DossierTemporaire dossier;
        const fs::path reprise = dossier.chemin / "map.npy.resume";
        const pid_t pid = demarre(CARTE_EXECUTABLE, plus(options, {"--threads", "1"}), dossier.chemin);
        // Killed as soon as two tiles are recorded: the header, then records of 12 + 16 x 16 x 8 + 8
        // bytes for a whole tile.
        const auto limite = std::chrono::steady_clock::now() + delaiFin;
        std::string octets;
        while (std::chrono::steady_clock::now() < limite)
        {
            octets = litFichier(reprise);
            if (tailleEntete(octets) > 0 && octets.size() >= tailleEntete(octets) + 2 * 2068)
                break;
            std::this_thread::sleep_for(1ms);
        }
        kill(pid, SIGKILL);
        attends(pid, dossier.chemin);
        ASSERT_FALSE(fs::exists(dossier.chemin / "map.npy")) << "the run ended before the kill";
        ASSERT_TRUE(fs::exists(reprise));
        if (coupe)
            fs::resize_file(reprise, fs::file_size(reprise) - 100);
        const Execution e = carte(options, dossier.chemin); // every core now
        ASSERT_EQ(e.statut, 0) << e.erreurs;
        EXPECT_NE(e.sortie.find("(resumed)"), std::string::npos) << e.sortie;
        EXPECT_EQ(litFichier(dossier.chemin / "map.npy"), attendu);
        EXPECT_FALSE(fs::exists(reprise));
    }
}
} // namespace

// A run killed (SIGKILL) once tiles are in its resume file, started again with the same command,
// gives the bytes of a run never interrupted, and removes its resume file. So does one whose
// last record was cut short by the kill. A flip map and a Lyapunov map.
TEST(Carte, UnCalculTueReprendEtDonneLaMemeCarte)
{
    const std::vector<std::string> cartes[] = {
        {"--size", "64x40", "--duration", "3"},
        {"--measure", "lyapunov", "--size", "48x40", "--duration", "2"}};
    for (const std::vector<std::string>& options : cartes)
    {
        SCOPED_TRACE(options[1]);
        verifieReprise(options);
    }
}

// The same map, byte for byte, from one thread, every core, three threads, and two MPI processes
// started by mpirun on this machine: on a map whose tiles are cut by its edges, for the double
// pendulum and the four-stage triple pendulum, and a Lyapunov map.
TEST(Carte, MemesOctetsQuelsQueSoientLesFilsEtLesProcessus)
{
    const std::vector<std::vector<std::string>> cartes{
        {"--size", "40x20", "--duration", "2"},
        {"--masses", "3", "--integrator", "four-stage", "--rods", "2,3", "--angles", "30", "--size", "20x36",
         "--duration", "1"},
        {"--measure", "lyapunov", "--size", "20x18", "--duration", "1"},
    };
    for (const auto& options : cartes)
    {
        SCOPED_TRACE(options[1]);
        DossierTemporaire un;
        const Execution e1 = carte(plus(options, {"--threads", "1"}), un.chemin);
        ASSERT_EQ(e1.statut, 0) << e1.erreurs;
        const std::string attendu = litFichier(un.chemin / "map.npy");
        ASSERT_FALSE(attendu.empty());
        for (const std::vector<std::string>& fils : {std::vector<std::string>{}, {"--threads", "3"}})
        {
            DossierTemporaire dossier;
            const Execution e = carte(plus(options, fils), dossier.chemin);
            ASSERT_EQ(e.statut, 0) << e.erreurs;
            EXPECT_EQ(litFichier(dossier.chemin / "map.npy"), attendu)
                << (fils.empty() ? "every core" : "3 threads");
        }
#ifdef CARTE_MPI_EXECUTABLE
        DossierTemporaire mpi;
        // Root allowed (CI runs as root). Under the sanitizers, no leak check: OpenMPI keeps allocations
        // of the plugins it has unloaded at the end of a job, out of reach of a suppression list;
        // fil_carte, checked above, is the same code but for the sharing of tiles.
        const Execution e = lance(
            MPIEXEC, plus({"--oversubscribe", "-np", "2", CARTE_MPI_EXECUTABLE}, options), mpi.chemin,
            {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1", "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_EQ(e.statut, 0) << e.erreurs;
        EXPECT_NE(e.sortie.find("x 2 process(es)"), std::string::npos) << e.sortie;
        EXPECT_EQ(litFichier(mpi.chemin / "map.npy"), attendu) << "mpirun -np 2";
#endif
    }
}

// A command line that is not accepted: status 64, one line on the standard error stream naming
// the program, and no file written.
TEST(Carte, LigneDeCommandeRefusee)
{
    const std::vector<std::vector<std::string>> refusees{
        {"--colour", "red"},
        {"--size", "0"},
        {"--size", "16x"},
        {"--size", "20000"},
        {"--rods", "1,1"},
        {"--rods", "1,3"},
        {"--x-range", "10,5"},
        {"--y-range", "-200,0"},
        {"--duration", "-1"},
        {"--threads", "0"},
        {"--mode", "fast"},
        {"--mode", "vector", "--masses", "3"},
        {"--mode", "vector", "--integrator", "euler"},
        {"--measure", "chaos"},
        {"--mode", "vector", "--measure", "lyapunov"},
        {"--lyapunov-every", "5"},
        {"--measure", "lyapunov", "--lyapunov-every", "0"},
        {"--lyapunov", "1"},
        {"--masses", "0"},
        {"--step", "1"},
        {"--csv", "run.csv"},
        {"--spread", "3,1"},
        {"--overwrite=yes"},
        {"--masses", "3", "--angles", "0,0,270"},
        {"--size", "4", "--pixel", "4,0"},
        {"--npy"},
    };
    DossierTemporaire dossier;
    for (const auto& arguments : refusees)
    {
        SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : std::string()) +
                     (arguments.size() > 2 ? " " + arguments[2] : std::string()));
        const Execution e = carte(arguments, dossier.chemin);
        EXPECT_EQ(e.statut, 64);
        EXPECT_EQ(compteLignes(e.erreurs), 1u) << e.erreurs;
        EXPECT_EQ(e.erreurs.rfind("fil_carte: ", 0), 0u) << e.erreurs;
        EXPECT_TRUE(fs::is_empty(dossier.chemin));
    }
}

// Outputs that cannot be written, a finished map in the way, and another computation's resume
// file: a clear line, a non-zero status, before any computing; the files in the way untouched
// unless --overwrite.
TEST(Carte, SortiesRefusees)
{
    const std::vector<std::string> petite{"--size", "4", "--duration", "0.5"};
    DossierTemporaire dossier;
    const fs::path& d = dossier.chemin;

    Execution e = carte(plus(petite, {"--npy", "missing/map.npy"}), d);
    EXPECT_EQ(e.statut, 74);
    EXPECT_NE(e.erreurs.find("missing/map.npy.resume"), std::string::npos) << e.erreurs;

    fs::create_directory(d / "folder.npy");
    e = carte(plus(petite, {"--npy", "folder.npy"}), d);
    EXPECT_EQ(e.statut, 74);
    EXPECT_NE(e.erreurs.find("folder.npy: it is a directory"), std::string::npos) << e.erreurs;

    e = carte(plus(petite, {"--png", "missing/map.png"}), d);
    EXPECT_EQ(e.statut, 74);
    EXPECT_NE(e.erreurs.find("missing/map.png"), std::string::npos) << e.erreurs;
    EXPECT_FALSE(fs::exists(d / "map.npy.resume"));

    // A finished map of another computation stays, unless --overwrite.
    ASSERT_EQ(carte(petite, d).statut, 0);
    const std::string premiere = litFichier(d / "map.npy");
    const std::vector<std::string> autre = plus(petite, {"--step", "0.002"});
    e = carte(autre, d);
    EXPECT_EQ(e.statut, 73);
    EXPECT_NE(e.erreurs.find("--overwrite"), std::string::npos) << e.erreurs;
    EXPECT_EQ(litFichier(d / "map.npy"), premiere);
    e = carte(plus(autre, {"--overwrite"}), d);
    EXPECT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_NE(litFichier(d / "map.npy"), premiere);

    // A resume file of another computation: the differing parameter is named.
    {
        std::ofstream f(d / "other.npy.resume", std::ios::binary);
        f << "fil_carte resume file 1\nmasses=2 integrator=rk4 accelerations=dense step_s=0.0005\n";
    }
    e = carte(plus(petite, {"--npy", "other.npy"}), d);
    EXPECT_EQ(e.statut, 73);
    EXPECT_NE(e.erreurs.find("step_s=0.0005 there, step_s=0.001 here"), std::string::npos) << e.erreurs;
    EXPECT_EQ(compteLignes(e.erreurs), 1u) << e.erreurs;
    EXPECT_FALSE(fs::exists(d / "other.npy"));
    e = carte(plus(petite, {"--npy", "other.npy", "--overwrite"}), d);
    EXPECT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_TRUE(fs::exists(d / "other.npy"));
    EXPECT_FALSE(fs::exists(d / "other.npy.resume"));
}
