// fil without a window, run as a user runs it: the CSV against the library's own steps and an
// independent energy computation, against the determinism table of the eight programs, the
// exit statuses and messages, and the video's frames against the window's.

#include "AffichageMasses.h" // initAffichage, afficheFilAngles: the window's start frame
#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Fichiers.h" // DossierTemporaire, litFichier, litRangees
#include "OptionsFil.h" // nomIntegrateur: the options' spelling
#include "Programmes.h"
#include "TableDeterminismeFil.h"

#include <SDL.h>
#include <algorithm> // std::count, std::find, std::sort
#include <charconv> // std::from_chars
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // mkdtemp, setenv
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/mount.h> // mount, umount2: a small full disk
#include <sys/stat.h>  // mkfifo
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto delaiFin = 120s; // only tells a hang from a slow machine

struct Execution
{
    int statut = -1;     // exit status, 128 + the signal that ended it, -1 when it did not end in time
    std::string erreurs; // its standard error stream
};

// Where fil's standard output goes.
enum class Sortie
{
    Vide,         // /dev/null
    Fermee,       // closed before fil starts
    Pleine,       // /dev/full: every write fails with ENOSPC
    TubeUneLigne, // a pipe whose reader takes one line, then goes away
};

// One run of fil: its command line and environment, its standard output, and a signal sent to it
// (or to its process group: fil's own, started here) once `pret` holds for its folder.
struct Lancement
{
    std::vector<std::string> arguments;
    std::vector<std::string> environnement = {};
    Sortie sortie = Sortie::Vide;
    int signal = 0;
    bool auGroupe = false;
    bool (*pret)(const fs::path& dossier) = nullptr;
    const char* executable = FIL_EXECUTABLE;
};

// The child's side: its folder, streams and environment, then fil.
[[noreturn]] void executeFil(const Lancement& l, const fs::path& dossier, const fs::path& erreurs, int tuyau)
{
    ::setpgid(0, 0);
    const int fd = ::open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int vide = ::open("/dev/null", O_RDWR);
    const int pleine = ::open("/dev/full", O_WRONLY);
    if (fd < 0 || vide < 0 || pleine < 0 || ::chdir(dossier.c_str()) != 0)
        _exit(126);
    ::dup2(fd, STDERR_FILENO);
    ::dup2(vide, STDIN_FILENO);
    ::dup2(l.sortie == Sortie::Pleine ? pleine : (l.sortie == Sortie::TubeUneLigne ? tuyau : vide), STDOUT_FILENO);
    if (l.sortie == Sortie::Fermee)
        ::close(STDOUT_FILENO);
    for (const std::string& v : l.environnement)
        putenv(const_cast<char*>(v.c_str()));
    std::vector<char*> argv{const_cast<char*>(l.executable)};
    for (const std::string& a : l.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(l.executable, argv.data());
    _exit(127);
}

// Waits for the child's end within delaiFin; killed after that.
int attendsFin(pid_t pid)
{
    int statut = 0;
    const auto limite = std::chrono::steady_clock::now() + delaiFin;
    pid_t fini = 0;
    while ((fini = waitpid(pid, &statut, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(10ms);
    if (fini == 0)
    {
        kill(-pid, SIGKILL);
        waitpid(pid, &statut, 0);
        return -1;
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

// Runs fil as the Lancement says, in the directory, its standard error stream into a file beside
// the directory.
Execution lanceAvec(const Lancement& l, const fs::path& dossier)
{
    const fs::path erreurs = dossier.string() + ".erreurs";
    int tuyau[2] = {-1, -1};
    if (l.sortie == Sortie::TubeUneLigne && ::pipe(tuyau) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0)
    {
        ::close(tuyau[0]);
        executeFil(l, dossier, erreurs, tuyau[1]);
    }
    ::setpgid(pid, pid); // both sides, so that the group exists before a signal is sent to it
    if (l.sortie == Sortie::TubeUneLigne)
    {
        ::close(tuyau[1]);
        char c = 0;
        while (::read(tuyau[0], &c, 1) == 1 && c != '\n')
        {
        }
        ::close(tuyau[0]);
    }
    if (l.signal != 0)
    {
        const auto limite = std::chrono::steady_clock::now() + delaiFin;
        while (!l.pret(dossier) && waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(10ms);
        kill(l.auGroupe ? -pid : pid, l.signal);
    }
    Execution e;
    e.statut = attendsFin(pid);
    e.erreurs = litFichier(erreurs);
    fs::remove(erreurs);
    return e;
}

// Runs fil (or a copy) with these arguments in the directory, "NAME=value" set in its
// environment, its standard output on /dev/null.
Execution lance(const std::vector<std::string>& arguments, const fs::path& dossier,
                const std::vector<std::string>& environnement = {}, const char* executable = FIL_EXECUTABLE)
{
    Lancement l{arguments, environnement};
    l.executable = executable;
    return lanceAvec(l, dossier);
}

bool memesBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The determinism table's digest: FNV-1a over the bytes of the N angles, then of the N velocities.
unsigned long long empreinte(const std::vector<double>& rangee, int n)
{
    unsigned long long h = 14695981039346656037ull;
    for (int i = 1; i <= 2 * n; ++i)
    {
        unsigned char octets[sizeof(double)];
        std::memcpy(octets, &rangee[static_cast<std::size_t>(i)], sizeof octets);
        for (unsigned char o : octets)
            h = (h ^ o) * 1099511628211ull;
    }
    return h;
}

} // namespace

// Each command line of fil's determinism table, run by fil without a window, passes through the
// states that the table pins, bit for bit: the same arithmetic in the program as in the library.
TEST(SansFenetre, SuitLaTableDeDeterminismeDeFil)
{
    DossierTemporaire dossier;
    for (const determinismeFil::Ligne& ligne : determinismeFil::lignes)
    {
        SCOPED_TRACE(ligne.nom);
        std::vector<std::string> arguments;
        for (const char* const* option = ligne.options; *option != nullptr; ++option)
            arguments.emplace_back(*option);
        int masses = 0;
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--masses")
                masses = std::stoi(arguments[i + 1]);
        arguments.insert(arguments.end(), {"--csv", "run.csv", "--duration", "5", "--every", "1000"});
        const Execution e = lance(arguments, dossier.chemin);
        EXPECT_EQ(e.statut, ligne.dernierPas == 5000 ? 0 : 3) << e.erreurs;
        const auto rangees = litRangees(dossier.chemin / "run.csv");
        ASSERT_GE(rangees.size(), 2u);
        EXPECT_EQ(rangees[1][0], 1000 * 0.001);
        EXPECT_EQ(empreinte(rangees[1], masses), ligne.empreinte1000);
        EXPECT_EQ(std::llround(rangees.back()[0] / 0.001), ligne.dernierPas);
        EXPECT_EQ(empreinte(rangees.back(), masses), ligne.empreinteFin);
    }
}

// A chain started away from rest, with rows every 7 steps: each row holds, bit for bit, the
// library's state after that many steps, and energies that match a computation of their own.
TEST(SansFenetre, LesRangeesSontLEtatDeLaChaineEtSonEnergie)
{
    constexpr int n = 3;
    constexpr double g = 98.1;
    DossierTemporaire dossier;
    const Execution e = lance({"--masses", "3", "--integrator", "rk4", "--angles", "30,-45,170", "--velocities",
                               "100,0,-250", "--csv", "run.csv", "--duration", "0.7", "--every", "7"},
                              dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(e.erreurs, "");
    const auto rangees = litRangees(dossier.chemin / "run.csv");
    ASSERT_EQ(rangees.size(), 101u);

    // The library, stepped here: angles from the downward vertical in the options, from the
    // horizontal in the chain.
    double angles[n], vitesses[n];
    const double degres[n] = {30, -45, 170}, degresParSeconde[n] = {100, 0, -250};
    for (int i = 0; i < n; ++i)
    {
        angles[i] = (degres[i] - 90.0) * (pi / 180.0);
        vitesses[i] = degresParSeconde[i] * (pi / 180.0);
    }
    const ParametresChaine parametres{n, Integrateur::RK4Classique, 0.001, 628.3185307179587, g, angles, vitesses};
    Chaine chaine{};
    ASSERT_EQ(prepareChaine(&chaine, &parametres), 0);
    double totaleDepart = 0;
    for (std::size_t r = 0; r < rangees.size(); ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        for (long pas = 1; r > 0 && pas <= 7; ++pas)
            ASSERT_EQ(avancePas(&chaine, static_cast<long>(7 * (r - 1)) + pas), IssuePas::Fait);
        const std::vector<double>& v = rangees[r];
        ASSERT_EQ(v.size(), static_cast<std::size_t>(2 * n + 5));
        EXPECT_TRUE(memesBits(v[0], tempsSimule(&chaine)));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_TRUE(memesBits(v[static_cast<std::size_t>(1 + i)], lisPositions(&chaine)[i])) << i;
            EXPECT_TRUE(memesBits(v[static_cast<std::size_t>(1 + n + i)], lisVitesses(&chaine)[i])) << i;
        }
        // Kinetic: (1/2) sum over masses k of |sum_{i<=k} om_i (-sin th_i, cos th_i)|^2, which is
        // (1/2) sum_{i,j} (N - max(i, j)) om_i om_j cos(th_i - th_j); potential: g sum_i (N - i) sin th_i.
        const double* th = lisPositions(&chaine);
        const double* om = lisVitesses(&chaine);
        double cinetique = 0, potentielle = 0;
        for (int i = 0; i < n; ++i)
        {
            potentielle += g * (n - i) * std::sin(th[i]);
            for (int j = 0; j < n; ++j)
                cinetique += 0.5 * (n - std::max(i, j)) * om[i] * om[j] * std::cos(th[i] - th[j]);
        }
        const double echelle = g * n * (n + 1) / 2; // 588.6
        if (r == 0)
            totaleDepart = cinetique + potentielle;
        EXPECT_NEAR(v[2 * n + 1], cinetique, 1e-12 * echelle);
        EXPECT_NEAR(v[2 * n + 2], potentielle, 1e-12 * echelle);
        EXPECT_NEAR(v[2 * n + 3], cinetique + potentielle, 1e-12 * echelle);
        EXPECT_NEAR(v[2 * n + 4], (cinetique + potentielle - totaleDepart) / echelle, 1e-12);
    }
    libereChaine(&chaine);
}

TEST(SansFenetre, StatutsEtMessages)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::string> arguments;
        std::vector<std::string> environnement;
        int statut;
        std::string message; // the standard error stream's last line
    };
    const Cas cas[] = {
        {"emballement", {"--masses", "20", "--integrator", "euler", "--slowdown", "1", "--csv", "run.csv",
                         "--duration", "5", "--every", "100"}, {}, 3,
         "fil: step 2154 (t = 2.154 s): an angular velocity passed the runaway threshold; the run ends "
         "there.\n"},
        {"dossier absent", {"--csv", "absent/run.csv"}, {}, 74,
         "fil: cannot write absent/run.csv: No such file or directory.\n"},
        {"disque plein", {"--csv", "/dev/full", "--duration", "1"}, {}, 74,
         "fil: cannot write /dev/full: No space left on device.\n"},
        {"video, dossier absent", {"--video", "absent/film.mp4", "--duration", "1"}, {}, 74,
         "fil: cannot write absent/film.mp4: No such file or directory.\n"},
        {"video, pas d'encodeur", {"--video", "film.mp4", "--duration", "1"}, {"PATH=/dossier-absent"}, 74,
         "fil: cannot start ffmpeg (No such file or directory); install it (Debian package ffmpeg).\n"},
        {"intervalle nul", {"--csv", "run.csv", "--every", "0"}, {}, 64,
         "fil: --every: '0' is not accepted; accepted: an integer from 1 to 1000000000.\n"},
        {"duree negative", {"--csv", "run.csv", "--duration", "-1"}, {}, 64,
         "fil: --duration: '-1' is not accepted; accepted: a number from 0 to 1000000.\n"},
        {"format de video inconnu", {"--video", "film.avi"}, {}, 64,
         "fil: --video: 'film.avi' is not accepted; accepted: a file name ending in .mp4, .gif or .mkv (one that "
         "starts with - is written ./-name).\n"},
        {"montrer quoi", {"--video", "film.mkv", "--show", "readout,energy"}, {}, 64,
         "fil: --show: 'readout,energy' is not accepted; accepted: none, readout, trail or readout,trail.\n"},
        {"csv et video", {"--csv", "run.csv", "--video", "film.mp4"}, {}, 64,
         "fil: --video: not with --csv; run fil once for each.\n"},
        {"duree sans sortie", {"--duration", "3"}, {}, 64,
         "fil: --duration: only with --csv or --video (the window runs until the user quits).\n"},
        {"intervalle sans csv", {"--video", "film.mp4", "--every", "3"}, {}, 64, "fil: --every: only with --csv.\n"},
        {"montrer sans video", {"--csv", "run.csv", "--show", "trail"}, {}, 64,
         "fil: --show: only with --video (in the window, keys toggle the readout and the trail).\n"},
        {"comparer un seul", {"--compare", "rk4"}, {}, 64,
         "fil: --compare: 'rk4' is not accepted; accepted: 2 to 8 of euler, four-stage, rk4, rattle and rattle4, "
         "separated by commas.\n"},
        {"comparer l'inconnu", {"--compare", "euler,,rk4"}, {}, 64,
         "fil: --compare: 'euler,,rk4' is not accepted; accepted: 2 to 8 of euler, four-stage, rk4, rattle and "
         "rattle4, separated by commas.\n"},
        {"comparer et integrateur", {"--compare", "euler,rk4", "--integrator", "rk4"}, {}, 64,
         "fil: --integrator: not with --compare, whose list names the integrators.\n"},
        {"etaler trop", {"--spread", "101,1"}, {}, 64,
         "fil: --spread: '101,1' is not accepted; accepted: an integer from 2 to 100, a comma, and a number from "
         "-360 to 360.\n"},
        {"etaler sans ecart", {"--spread", "3"}, {}, 64,
         "fil: --spread: '3' is not accepted; accepted: an integer from 2 to 100, a comma, and a number from -360 "
         "to 360.\n"},
        {"etaler et comparer", {"--spread", "3,1", "--compare", "euler,rk4"}, {}, 64,
         "fil: --spread: not with --compare; run fil once for each.\n"},
        // An option in place of a file name: the option that lost its value is not made a file.
        {"csv --help", {"--csv", "--help"}, {}, 64,
         "fil: --csv: '--help' is not accepted; accepted: a file name, or - (a name that starts with - is written "
         "./-name).\n"},
        {"csv --masses", {"--csv", "--masses", "2"}, {}, 64,
         "fil: --csv: '--masses' is not accepted; accepted: a file name, or - (a name that starts with - is written "
         "./-name).\n"},
        {"video -x.mp4", {"--video", "-x.mp4"}, {}, 64,
         "fil: --video: '-x.mp4' is not accepted; accepted: a file name ending in .mp4, .gif or .mkv (one that "
         "starts with - is written ./-name).\n"},
        // The list's length in words of the chain it is for.
        {"liste de 3", {"--masses", "3", "--angles", "90,90"}, {}, 64,
         "fil: --angles: '90,90' is not accepted; accepted: one number or a list of 3 numbers separated by commas, "
         "each from -360 to 360.\n"},
        {"une seule masse", {"--masses", "1", "--velocities", "5,5"}, {}, 64,
         "fil: --velocities: '5,5' is not accepted; accepted: one number from -36000 to 36000.\n"},
        // One rule for numbers: decimal, blanks around ignored; no hexadecimal, no infinity; the
        // nearest double even below the smallest normal one, but nothing beyond the largest.
        {"hexadecimal", {"--gravity", "0x1p6"}, {}, 64,
         "fil: --gravity: '0x1p6' is not accepted; accepted: a number from 0.001 to 10000.\n"},
        {"infini", {"--threshold", "inf"}, {}, 64,
         "fil: --threshold: 'inf' is not accepted; accepted: a number from 0.001 to 1000000.\n"},
        {"trop grand", {"--velocities", "1e400"}, {}, 64,
         "fil: --velocities: '1e400' is not accepted; accepted: one number or a list of 10 numbers separated by "
         "commas, each from -36000 to 36000.\n"},
        {"entier decimal", {"--masses", "2.0"}, {}, 64,
         "fil: --masses: '2.0' is not accepted; accepted: an integer from 1 to 100000.\n"},
        {"blancs", {"--masses", " 2 ", "--angles", " 90, 45 ", "--velocities", "1e-320", "--gravity", "+98.1",
                    "--csv", "run.csv", "--duration", "0"}, {}, 0, ""},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        const Execution e = lance(c.arguments, dossier.chemin, c.environnement);
        EXPECT_EQ(e.statut, c.statut) << e.erreurs;
        const std::size_t debut = e.erreurs.rfind('\n', e.erreurs.size() >= 2 ? e.erreurs.size() - 2 : 0);
        EXPECT_EQ(e.erreurs.substr(debut == std::string::npos ? 0 : debut + 1), c.message);
        if (c.statut == 64)
        {
            EXPECT_TRUE(fs::is_empty(dossier.chemin)) << "nothing is written after a refused command line";
        }
    }
}

// Outputs and inputs that a careless or hostile user gives, each ending in one line (every line
// of the error stream fil's own, in English under the C locale) and the status --help gives: a
// FIFO that no program reads is refused rather than waited for; a name or a value holding a line
// end or a terminal's escape is quoted with them escaped; an encoder that ends with status 0
// without reading its frames is named; RATTLE's failure is said as what it is; a video's name as
// long as a folder takes still has its temporary files beside it.
TEST(SansFenetre, SortiesEtEntreesHostiles)
{
    const std::string longNom = std::string(250, 'v') + ".mkv"; // 254 bytes, one below NAME_MAX
    const struct
    {
        const char* nom;
        std::vector<std::string> arguments;
        std::vector<std::string> environnement;
        void (*prepare)(const fs::path& dossier);
        int statut;
        std::string message; // the whole error stream
        const char* fait;    // a file the run makes, or nullptr
    } cas[] = {
        {"csv to a FIFO without a reader", {"--csv", "ff.csv", "--duration", "0.01"}, {},
         [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "ff.csv").c_str(), 0600), 0); }, 74,
         "fil: cannot write ff.csv: it is a FIFO that no program reads.\n", nullptr},
        {"csv name with a line end and an escape", {"--csv", "absent/\x1b[31mx\n.csv"}, {}, nullptr, 74,
         "fil: cannot write absent/\\x1b[31mx\\n.csv: No such file or directory.\n", nullptr},
        {"video name with an escape", {"--video", "absent/\x1b]0;t\x07.mkv", "--duration", "0.1"}, {}, nullptr, 74,
         "fil: cannot write absent/\\x1b]0;t\\x07.mkv: No such file or directory.\n", nullptr},
        {"value with a line end and an escape", {"--masses", "3\n\x1b[2J"}, {}, nullptr, 64,
         "fil: --masses: '3\\n\\x1b[2J' is not accepted; accepted: an integer from 1 to 100000.\n", nullptr},
        {"unknown option with a carriage return", {"--mas\rses"}, {}, nullptr, 64,
         "fil: unknown option '--mas\\rses'; accepted:", nullptr},
        {"an ffmpeg that reads nothing and ends well", {"--video", "film.mkv", "--duration", "0.5"},
         {"PATH=faux:/usr/bin:/bin"},
         [](const fs::path& d) {
             fs::create_directory(d / "faux");
             std::ofstream(d / "faux" / "ffmpeg") << "#!/bin/sh\nexec 0<&-\nexit 0\n";
             fs::permissions(d / "faux" / "ffmpeg", fs::perms::owner_all);
         },
         74, "fil: ffmpeg could not make film.mkv: it ended with status 0 but stopped reading after 0 frames.\n",
         nullptr},
        {"rattle4 cannot hold the rods",
         {"--integrator", "rattle4", "--step", "0.04", "--masses", "100", "--angles", "179", "--velocities", "36000",
          "--csv", "o.csv"},
         {"LANGUAGE=", "LC_ALL=C"}, nullptr, 1,
         "fil: step 1 (t = 0.04 s): the rods' lengths were not held (RATTLE's Newton iterations did not converge); "
         "the run ends at the step before.\n",
         "o.csv"},
        {"a video's name of 254 bytes", {"--video", longNom, "--duration", "0.1"}, {}, nullptr, 0, "",
         longNom.c_str()},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        if (c.prepare != nullptr)
            c.prepare(dossier.chemin);
        const Execution e = lance(c.arguments, dossier.chemin, c.environnement);
        EXPECT_EQ(e.statut, c.statut) << e.erreurs;
        EXPECT_EQ(e.erreurs.substr(0, c.message.size()), c.message);
        EXPECT_LE(std::count(e.erreurs.begin(), e.erreurs.end(), '\n'), 1) << e.erreurs;
        EXPECT_EQ(e.erreurs.find('\x1b'), std::string::npos);
        if (c.fait != nullptr)
        {
            EXPECT_TRUE(fs::is_regular_file(dossier.chemin / c.fait));
        }
        for (const auto& f : fs::directory_iterator(dossier.chemin))
            EXPECT_EQ(f.path().filename().string().find(".part"), std::string::npos) << "left behind: " << f.path();
    }
}

namespace
{
// The first line of a CSV.
std::string premiereLigne(const fs::path& chemin)
{
    const std::string texte = litFichier(chemin);
    return texte.substr(0, texte.find('\n'));
}

// Columns [debut, debut + nombre) of every row.
std::vector<std::vector<double>> colonnes(const std::vector<std::vector<double>>& rangees, std::size_t debut,
                                          std::size_t nombre)
{
    std::vector<std::vector<double>> extrait;
    for (const auto& r : rangees)
        extrait.emplace_back(r.begin() + static_cast<long>(debut), r.begin() + static_cast<long>(debut + nombre));
    return extrait;
}

bool memesRangees(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t r = 0; r < a.size(); ++r)
    {
        if (a[r].size() != b[r].size())
            return false;
        for (std::size_t c = 0; c < a[r].size(); ++c)
            if (!memesBits(a[r][c], b[r][c]))
                return false;
    }
    return true;
}
} // namespace

// Each group of columns of --compare is, bit for bit, the run of its integrator alone; the first
// line says what the chains share and then what each one has.
TEST(SansFenetre, ComparerDonneLesRangeesDeChaqueIntegrateurSeul)
{
    const std::vector<std::string> depart{"--masses", "2", "--angles", "150,120", "--duration", "2", "--every", "25"};
    const char* integrateurs[] = {"euler", "four-stage", "rk4"};
    DossierTemporaire dossier;
    std::vector<std::string> arguments = depart;
    arguments.insert(arguments.end(), {"--compare", "euler,four-stage,rk4", "--csv", "ensemble.csv"});
    const Execution e = lance(arguments, dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(e.erreurs, "");
    const std::string entete = premiereLigne(dossier.chemin / "ensemble.csv");
    EXPECT_EQ(entete.rfind("# chains=3 masses=2 accelerations=dense step_s=0.001 slowdown=3 ", 0), 0u) << entete;
    EXPECT_NE(entete.find(" chain1_integrator=euler chain1_theta0_rad="), std::string::npos) << entete;
    EXPECT_NE(entete.find(" chain3_integrator=rk4 chain3_theta0_rad="), std::string::npos) << entete;
    const std::string texte = litFichier(dossier.chemin / "ensemble.csv");
    const std::string noms = texte.substr(entete.size() + 1, texte.find('\n', entete.size() + 1) - entete.size() - 1);
    EXPECT_EQ(noms.rfind("t,chain1_theta_1,chain1_theta_2,chain1_omega_1,chain1_omega_2,chain1_kinetic,", 0), 0u);
    const std::string fin = ",chain3_total,chain3_relative_change";
    EXPECT_EQ(noms.substr(noms.size() - fin.size()), fin) << noms;
    const auto ensemble = litRangees(dossier.chemin / "ensemble.csv");
    ASSERT_EQ(ensemble.size(), 81u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(integrateurs[k]);
        std::vector<std::string> seul = depart;
        seul.insert(seul.end(), {"--integrator", integrateurs[k], "--csv", "seul.csv"});
        ASSERT_EQ(lance(seul, dossier.chemin).statut, 0);
        const auto rangees = litRangees(dossier.chemin / "seul.csv");
        EXPECT_TRUE(memesRangees(colonnes(ensemble, 0, 1), colonnes(rangees, 0, 1)));
        EXPECT_TRUE(memesRangees(colonnes(ensemble, 1 + 8 * k, 8), colonnes(rangees, 1, 8)));
    }
}

// Chain k of --spread starts with its last angle k times the spread from the command line's, the
// others as given; each chain then moves as a run of its own from that start.
TEST(SansFenetre, EtalerDecaleLeDernierAngle)
{
    const double degre = pi / 180.0; // as the options convert degrees
    DossierTemporaire dossier;
    const Execution e = lance({"--masses", "2", "--angles", "150,120", "--spread", "4,0.5", "--csv", "run.csv",
                               "--duration", "0.5", "--every", "100"},
                              dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    const auto rangees = litRangees(dossier.chemin / "run.csv");
    ASSERT_EQ(rangees.size(), 6u);
    ASSERT_EQ(rangees[0].size(), 1u + 4 * 8);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const std::size_t debut = 1 + 8 * static_cast<std::size_t>(k);
        EXPECT_TRUE(memesBits(rangees[0][debut], (150.0 - 90.0) * degre));
        EXPECT_TRUE(memesBits(rangees[0][debut + 1], (120.0 - 90.0) * degre + k * (0.5 * degre)));
    }
    // The first chain is the command line's own run.
    ASSERT_EQ(lance({"--masses", "2", "--angles", "150,120", "--csv", "seul.csv", "--duration", "0.5", "--every",
                     "100"},
                    dossier.chemin)
                  .statut,
              0);
    EXPECT_TRUE(memesRangees(colonnes(rangees, 0, 9), litRangees(dossier.chemin / "seul.csv")));
    // The chains part ways: by the end their last angles differ by more than at the start.
    const double ecartFin = std::fabs(rangees.back()[1 + 8 * 3 + 1] - rangees.back()[2]);
    EXPECT_GT(ecartFin, 1.5 * degre);
}

// Euler with a large step runs away within a second while rk4 swings on: Euler's columns read
// nan from the row after its runaway, rk4's are its run alone, and the run goes to its end.
TEST(SansFenetre, UneChaineQuiSEmballeLaisseLesAutresContinuer)
{
    const std::vector<std::string> depart{"--masses", "1", "--step", "0.02", "--threshold", "15", "--duration", "3",
                                          "--slowdown", "1"};
    DossierTemporaire dossier;
    std::vector<std::string> seul = depart;
    seul.insert(seul.end(), {"--integrator", "euler", "--csv", "euler.csv"});
    const Execution euler = lance(seul, dossier.chemin);
    ASSERT_EQ(euler.statut, 3) << "Euler must run away for this test";
    const auto rangeesEuler = litRangees(dossier.chemin / "euler.csv");
    seul = depart;
    seul.insert(seul.end(), {"--integrator", "rk4", "--csv", "rk4.csv"});
    ASSERT_EQ(lance(seul, dossier.chemin).statut, 0);
    const auto rangeesRk4 = litRangees(dossier.chemin / "rk4.csv");

    std::vector<std::string> arguments = depart;
    arguments.insert(arguments.end(), {"--compare", "euler,rk4", "--csv", "run.csv"});
    const Execution e = lance(arguments, dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    const std::size_t arret = rangeesEuler.size() - 1; // the row of Euler's runaway
    const std::string attendu = "fil: chain 1 (euler): step " + std::to_string(arret) + " (t = ";
    // First the one line that says Euler cannot hold the chain at this step, then its stop.
    const std::string avertissement = e.erreurs.substr(0, e.erreurs.find('\n') + 1);
    EXPECT_EQ(avertissement.rfind("fil: warning: euler at a step of 0.02 s cannot hold a chain of 1 masses", 0), 0u)
        << e.erreurs;
    EXPECT_EQ(e.erreurs.find(attendu), avertissement.size()) << e.erreurs;
    EXPECT_NE(e.erreurs.find("): an angular velocity passed the runaway threshold; this chain stops there.\n"),
              std::string::npos)
        << e.erreurs;
    const auto rangees = litRangees(dossier.chemin / "run.csv");
    ASSERT_EQ(rangees.size(), rangeesRk4.size());
    // One mass: groups of 6 columns, Euler's from 1, rk4's from 7.
    EXPECT_TRUE(memesRangees(colonnes(rangees, 7, 6), colonnes(rangeesRk4, 1, 6)));
    for (std::size_t r = 0; r < rangees.size(); ++r)
    {
        SCOPED_TRACE(r);
        if (r <= arret)
            EXPECT_TRUE(memesBits(rangees[r][1], rangeesEuler[r][1]));
        else
            EXPECT_TRUE(std::isnan(rangees[r][1]) && std::isnan(rangees[r][6]));
    }
}

// fil whose 40th solve fails (the last of the 10th four-stage step): the rows end at the 9th
// step, and the status tells it.
TEST(SansFenetre, UnSystemeNonResoluArreteLesRangees)
{
    DossierTemporaire dossier;
    const Execution e =
        lance({"fil", "--csv", "run.csv", "--duration", "1"}, dossier.chemin, {}, ECHEC_PROVOQUE);
    EXPECT_EQ(e.statut, 1);
    EXPECT_EQ(e.erreurs, "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
                         "Attention, le systeme n'est plus utilisable.\n"
                         "Fonction approxRK4: image 10, le 4e systeme n'est pas resolu.\n"
                         "fil: step 10 (t = 0.01 s): a linear system was not solved; the run ends at the step "
                         "before.\n");
    const auto rangees = litRangees(dossier.chemin / "run.csv");
    ASSERT_EQ(rangees.size(), 10u);
    EXPECT_EQ(rangees.back()[0], 9 * 0.001);
}

namespace
{
// What ffprobe counts in the video: "width,height,frames".
std::string decritVideo(const fs::path& chemin)
{
    const std::string commande = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                 "stream=width,height,nb_read_frames -of csv=p=0 '" + chemin.string() + "'";
    std::string texte;
    if (FILE* p = popen(commande.c_str(), "r"))
    {
        char morceau[256];
        while (std::fgets(morceau, sizeof morceau, p))
            texte += morceau;
        pclose(p);
    }
    return texte;
}

std::string premiereImage(const fs::path& chemin)
{
    const std::string commande =
        "ffmpeg -v error -i '" + chemin.string() + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -";
    std::string octets;
    if (FILE* p = popen(commande.c_str(), "r"))
    {
        char morceau[65536];
        std::size_t n;
        while ((n = std::fread(morceau, 1, sizeof morceau, p)) > 0)
            octets.append(morceau, n);
        pclose(p);
    }
    return octets;
}

// The start frame as the window draws it, read back from the display's own surface.
std::string imageDeDepartDeLaFenetre(const ParametresChaine& chaine)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string octets;
    Chaine c{};
    if (prepareChaine(&c, &chaine) != 0 || initAffichage(500, 500, chaine.masses, 200) != 0)
        return octets;
    afficheFilAngles(lisPositions(&c));
    libereChaine(&c);
    SDL_Surface* s = SDL_GetVideoSurface();
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
        {
            Uint8 r, v, b;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x],
                       s->format, &r, &v, &b);
            octets += {static_cast<char>(r), static_cast<char>(v), static_cast<char>(b)};
        }
    arretAffichage();
    return octets;
}
} // namespace

// 1.5 simulated seconds slowed down twice are 3 s of animation: 75 frames at 25 per second
// after the start frame, which is the window's to the pixel (the MKV is lossless).
TEST(SansFenetre, LaVideoMontreLesImagesDeLaFenetre)
{
    DossierTemporaire dossier;
    const Execution e = lance({"--masses", "4", "--angles", "30,60,-20,150", "--slowdown", "2", "--video",
                               "film.mkv", "--duration", "1.5"},
                              dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(decritVideo(dossier.chemin / "film.mkv"), "500,500,76\n");
    double angles[4];
    const double degres[4] = {30, 60, -20, 150};
    for (int i = 0; i < 4; ++i)
        angles[i] = (degres[i] - 90.0) * (pi / 180.0);
    const std::string fenetre =
        imageDeDepartDeLaFenetre({4, Integrateur::QuatreEtapes, 0.001, 628.3185307179587, 98.1, angles, nullptr});
    ASSERT_EQ(fenetre.size(), 500u * 500u * 3u);
    EXPECT_TRUE(premiereImage(dossier.chemin / "film.mkv") == fenetre) << "the first frame is not the window's";
}

namespace
{
// The file's lines, without their line ends; the last one too when it has none.
std::vector<std::string> lignesDe(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);)
        lignes.push_back(ligne);
    return lignes;
}

// The folder's names, sorted.
std::vector<std::string> contenu(const fs::path& dossier)
{
    std::vector<std::string> noms;
    for (const auto& f : fs::directory_iterator(dossier))
        noms.push_back(f.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

// An ffmpeg of the test's own, first on the PATH: it takes the frames, writes a few bytes where
// its last argument (file:PATH) says, then, as ffmpeg 5.1 does after a trailer it could not
// write on a full disk, says so and ends with status 0.
void ecritFauxFfmpeg(const fs::path& dossier)
{
    fs::create_directory(dossier / "faux");
    std::ofstream script(dossier / "faux" / "ffmpeg");
    script << "#!/bin/sh\nfor a; do sortie=$a; done\nsortie=${sortie#file:}\ncat > /dev/null\n"
              "printf 'moo' > \"$sortie\"\n"
              "echo \"Error writing trailer of $sortie: No space left on device\" >&2\nexit 0\n";
    script.close();
    fs::permissions(dossier / "faux" / "ffmpeg", fs::perms::owner_all);
}

bool partEcrite(const fs::path& dossier)
{
    for (const auto& f : fs::directory_iterator(dossier))
        if (f.path().extension() == ".part")
            return true;
    return false;
}

bool csvCommence(const fs::path& dossier)
{
    std::error_code ignore;
    return fs::file_size(dossier / "run.csv", ignore) > 2000 && !ignore;
}

// The rows of a CSV are whole: every one has the fields of the second line's names.
void verifieLignesCompletes(const std::string& texte)
{
    ASSERT_FALSE(texte.empty());
    EXPECT_EQ(texte.back(), '\n') << "the file ends on a line end";
    const std::vector<std::string> lignes = lignesDe(texte);
    ASSERT_GE(lignes.size(), 3u);
    const auto champs = [](const std::string& l) { return std::count(l.begin(), l.end(), ',') + 1; };
    for (std::size_t i = 2; i < lignes.size(); ++i)
        ASSERT_EQ(champs(lignes[i]), champs(lignes[1])) << "row " << i;
}

// The shortest text of the last row's time, as the file has it.
std::string tempsDerniereLigne(const std::string& texte)
{
    const std::vector<std::string> lignes = lignesDe(texte);
    return lignes.back().substr(0, lignes.back().find(','));
}
} // namespace

// The faults of a run without a window, with what each must leave: its status, its one line, and
// the files as they stand afterwards. A target that existed holds "old" before the run.
TEST(SansFenetre, PannesStatutMessageEtFichiers)
{
    struct Cas
    {
        const char* nom;
        Lancement lancement;
        // "ancien": the file holds "old"; "fifo"; "lien": the file links to /dev/full; "faux": a fake ffmpeg
        const char* prepare;
        const char* fichier;  // the run's output, in the folder
        int statut;
        std::string debut;    // the message's start (all of it when fin is empty)
        std::string fin;      // its end
        std::vector<std::string> reste; // the folder afterwards (besides a fake ffmpeg's folder)
    };
    const std::string signalVideo = " s; film.mp4 was not made.\n";
    const Cas cas[] = {
        {"ffmpeg absent, ancienne video gardee", {{"--video", "film.mp4", "--duration", "1"}, {"PATH=/dossier-absent"}},
         "ancien", "film.mp4", 74,
         "fil: cannot start ffmpeg (No such file or directory); install it (Debian package ffmpeg).\n", "",
         {"film.mp4"}},
        {"remorque non ecrite, status 0 de ffmpeg", {{"--video", "film.mp4", "--duration", "1"}}, "ancien faux",
         "film.mp4", 74, "fil: ffmpeg could not make film.mp4: Error writing trailer of ",
         ".part: No space left on device.\n", {"faux", "film.mp4"}},
        {"gif vers un lien sur /dev/full", {{"--video", "film.gif", "--duration", "1"}}, "lien", "film.gif", 74,
         "fil: film.gif is not a regular file; a video is written to a regular file only.\n", "", {"film.gif"}},
        {"mkv vers un tube nomme", {{"--video", "film.mkv", "--duration", "1"}}, "fifo", "film.mkv", 74,
         "fil: film.mkv is not a regular file; a video is written to a regular file only.\n", "", {"film.mkv"}},
        {"SIGTERM au processus pendant une video",
         {{"--video", "film.mp4", "--duration", "300"}, {}, Sortie::Vide, SIGTERM, false, partEcrite}, "ancien",
         "film.mp4", 128 + SIGTERM, "fil: stopped by SIGTERM at t = ", signalVideo, {"film.mp4"}},
        {"SIGINT au groupe pendant un gif (Ctrl+C)",
         {{"--video", "film.gif", "--duration", "300"}, {}, Sortie::Vide, SIGINT, true, partEcrite}, "", "film.gif",
         128 + SIGINT, "fil: stopped by SIGINT at t = ", " s; film.gif was not made.\n", {}},
        {"csv vers une sortie fermee", {{"--csv", "-", "--duration", "0.1"}, {}, Sortie::Fermee}, "", "", 74,
         "fil: cannot write to the standard output: Bad file descriptor.\n", "", {}},
        {"--help vers un disque plein", {{"--help"}, {}, Sortie::Pleine}, "", "", 74,
         "fil: cannot write to the standard output: No space left on device.\n", "", {}},
        {"--version vers un disque plein", {{"--version"}, {}, Sortie::Pleine}, "", "", 74,
         "fil: cannot write to the standard output: No space left on device.\n", "", {}},
        {"--help sans sortie", {{"--help"}, {}, Sortie::Fermee}, "", "", 74,
         "fil: cannot write to the standard output: Bad file descriptor.\n", "", {}},
        // A pipeline's reader that has what it wanted: fil ends by SIGPIPE, without a word.
        {"csv | head -1", {{"--csv", "-", "--duration", "100"}, {}, Sortie::TubeUneLigne}, "", "", 128 + SIGPIPE, "",
         "", {}},
        {"un nom ecrit ./--help", {{"--csv", "./--help", "--duration", "0"}}, "", "--help", 0, "", "", {"--help"}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        const std::string prepare = c.prepare;
        const fs::path cible = dossier.chemin / c.fichier;
        if (prepare.find("ancien") != std::string::npos)
            std::ofstream(cible) << "old";
        if (prepare == "fifo")
        {
            ASSERT_EQ(mkfifo(cible.c_str(), 0600), 0);
        }
        if (prepare == "lien")
            fs::create_symlink("/dev/full", cible);
        Lancement l = c.lancement;
        if (prepare.find("faux") != std::string::npos)
        {
            ecritFauxFfmpeg(dossier.chemin);
            l.environnement.push_back("PATH=" + (dossier.chemin / "faux").string() + ":" + std::getenv("PATH"));
        }
        const Execution e = lanceAvec(l, dossier.chemin);
        EXPECT_EQ(e.statut, c.statut) << e.erreurs;
        if (c.fin.empty())
        {
            EXPECT_EQ(e.erreurs, c.debut);
        }
        else
        {
            EXPECT_EQ(e.erreurs.rfind(c.debut, 0), 0u) << e.erreurs;
            ASSERT_GE(e.erreurs.size(), c.fin.size());
            EXPECT_EQ(e.erreurs.substr(e.erreurs.size() - c.fin.size()), c.fin) << e.erreurs;
            EXPECT_EQ(std::count(e.erreurs.begin(), e.erreurs.end(), '\n'), 1) << e.erreurs;
        }
        EXPECT_EQ(contenu(dossier.chemin), c.reste) << "no temporary file is left, nothing else is made";
        if (prepare.find("ancien") != std::string::npos)
        {
            EXPECT_EQ(litFichier(cible), "old") << "the old file is as it was";
        }
        if (prepare == "lien")
        {
            EXPECT_EQ(fs::read_symlink(cible), "/dev/full");
        }
        if (prepare == "fifo")
        {
            EXPECT_TRUE(fs::is_fifo(cible));
        }
    }
}

// SIGINT, SIGTERM or SIGHUP, to fil alone or to its process group: the CSV ends on the row of
// the state the run had reached, which the one line names, every row whole; status 128 + signal.
TEST(SansFenetre, UnSignalArreteLeCsvSurUneLigneComplete)
{
    struct Cas
    {
        const char* nom;
        int signal;
        bool auGroupe;
    };
    for (const Cas& c : {Cas{"SIGINT", SIGINT, false}, Cas{"SIGTERM au groupe", SIGTERM, true},
                         Cas{"SIGHUP", SIGHUP, false}})
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        const Lancement l{{"--masses", "2", "--csv", "run.csv", "--duration", "100000", "--every", "7"},
                          {},
                          Sortie::Vide,
                          c.signal,
                          c.auGroupe,
                          csvCommence};
        const Execution e = lanceAvec(l, dossier.chemin);
        EXPECT_EQ(e.statut, 128 + c.signal) << e.erreurs;
        const std::string texte = litFichier(dossier.chemin / "run.csv");
        verifieLignesCompletes(texte);
        const std::string t = tempsDerniereLigne(texte);
        const std::string nom = c.signal == SIGINT ? "SIGINT" : (c.signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        EXPECT_EQ(e.erreurs, "fil: stopped by " + nom + " at t = " + t + " s; run.csv ends on the row of t = " + t +
                                 " s.\n");
    }
}

// The last row is always the state the run ends in, even off the --every grid, and the first line
// gives the duration and the number of steps it was rounded to.
TEST(SansFenetre, LaDerniereLigneEstLEtatFinal)
{
    DossierTemporaire dossier;
    const Execution e = lance({"--masses", "2", "--csv", "run.csv", "--duration", "0.0104", "--every", "4"},
                              dossier.chemin);
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    const std::string entete = premiereLigne(dossier.chemin / "run.csv");
    EXPECT_NE(entete.find(" rows_every=4 duration_s=0.0104 steps=10"), std::string::npos) << entete;
    const auto rangees = litRangees(dossier.chemin / "run.csv");
    ASSERT_EQ(rangees.size(), 4u);
    EXPECT_EQ(rangees[2][0], 8 * 0.001);
    EXPECT_EQ(rangees[3][0], 10 * 0.001);
    // The same state as a run whose grid lands on it.
    ASSERT_EQ(lance({"--masses", "2", "--csv", "seul.csv", "--duration", "0.01", "--every", "10"}, dossier.chemin)
                  .statut,
              0);
    EXPECT_TRUE(memesRangees(colonnes(rangees, 0, 9), colonnes(litRangees(dossier.chemin / "seul.csv"), 0, 9)) ||
                memesRangees({rangees.back()}, {litRangees(dossier.chemin / "seul.csv").back()}));
}

// A full disk, a real one: a tmpfs of 64 KiB, where the test may mount one (root). The video is
// refused and nothing is left; the CSV ends on its last whole row, which the line names.
TEST(SansFenetre, DisquePlein)
{
    DossierTemporaire dossier;
    const fs::path petit = dossier.chemin / "petit";
    fs::create_directory(petit);
    if (::mount("tmpfs", petit.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                     << "); the fake ffmpeg of PannesStatutMessageEtFichiers stands for the full disk";
    struct Demontage // however the test ends, the tmpfs goes before its folder
    {
        const fs::path& point;
        ~Demontage()
        {
            ::umount2(point.c_str(), MNT_DETACH);
        }
    } demontage{petit};
    struct Cas
    {
        const char* fichier;
        std::vector<std::string> arguments;
    };
    for (const Cas& c : {Cas{"film.mp4", {"--video", "petit/film.mp4", "--duration", "10"}},
                         Cas{"film.gif", {"--video", "petit/film.gif", "--duration", "10"}},
                         Cas{"run.csv", {"--csv", "petit/run.csv", "--duration", "10"}}})
    {
        SCOPED_TRACE(c.fichier);
        const Execution e = lance(c.arguments, dossier.chemin);
        EXPECT_EQ(e.statut, 74) << e.erreurs;
        EXPECT_EQ(std::count(e.erreurs.begin(), e.erreurs.end(), '\n'), 1) << e.erreurs;
        if (std::string(c.fichier) == "run.csv")
        {
            const std::string texte = litFichier(petit / "run.csv");
            verifieLignesCompletes(texte);
            EXPECT_EQ(e.erreurs, "fil: cannot write petit/run.csv: No space left on device; it ends on the row of t "
                                 "= " + tempsDerniereLigne(texte) + " s.\n");
            fs::remove(petit / "run.csv");
        }
        else
        {
            const std::string debut = std::string("fil: ffmpeg could not make petit/") + c.fichier + ": ";
            EXPECT_EQ(e.erreurs.rfind(debut, 0), 0u) << e.erreurs;
            EXPECT_NE(e.erreurs.find("No space left on device"), std::string::npos) << e.erreurs;
        }
        EXPECT_TRUE(fs::is_empty(petit)) << "nothing but the cut CSV is left";
    }
}

// English by default; French when LANGUAGE, LC_MESSAGES or LANG asks for it. The French locale
// need not be installed for LC_MESSAGES and LANG: LOCPATH points to a copy of C.UTF-8 under its
// name.
TEST(SansFenetre, UneLangueParUtilisateur)
{
    DossierTemporaire locales;
    fs::copy("/usr/lib/locale/C.utf8", locales.chemin / "fr_FR.UTF-8", fs::copy_options::recursive);
    fs::copy("/usr/lib/locale/C.utf8", locales.chemin / "C.UTF-8", fs::copy_options::recursive);
    const std::string locpath = "LOCPATH=" + locales.chemin.string();
    const std::string anglais = "fil: --angles: '1,2' is not accepted; accepted: one number or a list of 3 numbers "
                                "separated by commas, each from -360 to 360.\n";
    const std::string francais = "fil: --angles : '1,2' n'est pas accepté ; accepté : un nombre ou une liste de 3 "
                                 "nombres séparés par des virgules, chacun de -360 à 360.\n";
    struct Cas
    {
        const char* nom;
        std::vector<std::string> environnement;
        const std::string& attendu;
    };
    const Cas cas[] = {
        {"par defaut", {"LANGUAGE=", "LC_ALL=C.UTF-8"}, anglais},
        {"LANGUAGE", {"LANGUAGE=fr", "LC_ALL=C.UTF-8"}, francais},
        {"LC_MESSAGES", {"LANGUAGE=", "LC_ALL=", locpath, "LC_MESSAGES=fr_FR.UTF-8", "LC_CTYPE=C.UTF-8"}, francais},
        {"LANG", {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LC_CTYPE=", locpath, "LANG=fr_FR.UTF-8"}, francais},
        {"LANGUAGE sans locale", {"LANGUAGE=fr", "LC_ALL=C"}, anglais},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        const Execution e = lance({"--masses", "3", "--angles", "1,2"}, dossier.chemin, c.environnement);
        EXPECT_EQ(e.statut, 64);
        EXPECT_EQ(e.erreurs, c.attendu);
    }
    // A start file refused, and the warning for a step that cannot hold the chain.
    DossierTemporaire dossier;
    const std::vector<std::string> francaisSeul = {"LANGUAGE=fr", "LC_ALL=C.UTF-8"};
    {
        std::ofstream(dossier.chemin / "depart.txt") << "10 x\n";
        const Execution refus = lance({"--start", "depart.txt"}, dossier.chemin, francaisSeul);
        EXPECT_EQ(refus.statut, 64);
        EXPECT_EQ(refus.erreurs, "fil: --start : 'depart.txt' n'est pas accepté : ligne 1 : 'x' n'est pas un nombre ; "
                                 "accepté : un nom de fichier, avec @SECONDS pour la ligne d'un CSV à ce temps.\n");
        const Execution avertie = lance({"--masses", "2", "--integrator", "euler", "--csv", "run.csv", "--duration",
                                         "10"},
                                        dossier.chemin, francaisSeul);
        EXPECT_EQ(avertie.statut, 0);
        EXPECT_EQ(avertie.erreurs.rfind("fil: avertissement : euler au pas de 0.001 s ne peut pas tenir une chaîne de "
                                        "2 masses pendant 10 s : son mode le plus rapide",
                                        0),
                  0u)
            << avertie.erreurs;
    }
    // A run-time message, and the decimal point of a French run's CSV.
    const Execution e = lance({"--video", "film.mp4"}, dossier.chemin,
                              {"LANGUAGE=", "LC_ALL=", locpath, "LANG=fr_FR.UTF-8", "PATH=/dossier-absent"});
    EXPECT_EQ(e.statut, 74);
    EXPECT_EQ(e.erreurs.rfind("fil: impossible de lancer ffmpeg (", 0), 0u) << e.erreurs;
    ASSERT_EQ(lance({"--csv", "run.csv", "--duration", "0.01", "--angles", "45.5"}, dossier.chemin,
                    {"LANGUAGE=fr", "LC_ALL=C.UTF-8"})
                  .statut,
              0);
    EXPECT_NE(premiereLigne(dossier.chemin / "run.csv").find(" step_s=0.001 "), std::string::npos);
}

namespace
{
// fil --help's text in that environment.
std::string aide(const std::vector<std::string>& environnement)
{
    DossierTemporaire dossier;
    const fs::path texte = dossier.chemin.string() + ".aide";
    std::vector<std::string> tout = environnement;
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int fd = ::open(texte.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        for (const std::string& v : tout)
            putenv(const_cast<char*>(v.c_str()));
        execl(FIL_EXECUTABLE, FIL_EXECUTABLE, "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(attendsFin(pid), 0);
    const std::string resultat = litFichier(texte);
    fs::remove(texte);
    return resultat;
}
} // namespace

// Every line of --help is translated, but those that only name an option and its value: the same
// number of lines, and none left in English. A text added in English alone shows here.
TEST(SansFenetre, LAideEstToutEntiereEnFrancais)
{
    const std::vector<std::string> en = lignesDe(aide({"LANGUAGE=", "LC_ALL=C.UTF-8"}));
    const std::vector<std::string> fr = lignesDe(aide({"LANGUAGE=fr", "LC_ALL=C.UTF-8"}));
    ASSERT_GT(en.size(), 20u);
    EXPECT_EQ(en[0], "Usage: fil [OPTION]...");
    EXPECT_EQ(fr[0], "Usage : fil [OPTION]...");
    std::vector<std::string> nonTraduites;
    for (const std::string& ligne : fr)
    {
        const bool nomOption = ligne.rfind("  --", 0) == 0 && std::count(ligne.begin() + 2, ligne.end(), ' ') <= 1;
        if (!nomOption && std::find(en.begin(), en.end(), ligne) != en.end())
            nonTraduites.push_back(ligne);
    }
    EXPECT_EQ(nonTraduites, std::vector<std::string>{});
}
