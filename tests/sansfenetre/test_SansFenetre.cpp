// fil without a window, run as a user runs it: the CSV against the library's own steps and an
// independent energy computation, against the determinism table of the eight programs, the
// exit statuses and messages, and the video's frames against the window's.

#include "AffichageMasses.h" // initAffichage, afficheFilAngles: the window's start frame
#include "Chaine.h"
#include "Programmes.h"
#include "TableDeterminisme.h"
#include "UtilitesMatrices.h" // initResolveur

#include <SDL.h>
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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto delaiFin = 120s; // only tells a hang from a slow machine

// A fresh directory, removed with its content at the end of the scope.
struct DossierTemporaire
{
    fs::path chemin;
    DossierTemporaire()
    {
        std::string modele = (fs::temp_directory_path() / "fil-sans-fenetre-XXXXXX").string();
        chemin = mkdtemp(modele.data());
    }
    ~DossierTemporaire()
    {
        std::error_code ignore;
        fs::remove_all(chemin, ignore);
    }
};

struct Execution
{
    int statut = -1;     // exit status, -1 when it did not end by exit in time
    std::string erreurs; // its standard error stream
};

std::string litFichier(const fs::path& chemin);

// Runs fil (or a copy) with these arguments in the directory, "NAME=value" set in its
// environment, its standard error stream into a file beside the directory.
Execution lance(const std::vector<std::string>& arguments, const fs::path& dossier,
                const std::vector<std::string>& environnement = {}, const char* executable = FIL_EXECUTABLE)
{
    const fs::path erreurs = dossier.string() + ".erreurs";
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int fd = ::open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int vide = ::open("/dev/null", O_RDWR);
        if (fd < 0 || vide < 0 || ::chdir(dossier.c_str()) != 0)
            _exit(126);
        ::dup2(fd, STDERR_FILENO);
        ::dup2(vide, STDOUT_FILENO);
        ::dup2(vide, STDIN_FILENO);
        for (const std::string& v : environnement)
            putenv(const_cast<char*>(v.c_str()));
        std::vector<char*> argv{const_cast<char*>(executable)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable, argv.data());
        _exit(127);
    }
    Execution e;
    int statut = 0;
    const auto limite = std::chrono::steady_clock::now() + delaiFin;
    pid_t fini = 0;
    while ((fini = waitpid(pid, &statut, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(10ms);
    if (fini == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &statut, 0);
    }
    else if (WIFEXITED(statut))
        e.statut = WEXITSTATUS(statut);
    e.erreurs = litFichier(erreurs);
    fs::remove(erreurs);
    return e;
}

std::string litFichier(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream texte;
    texte << f.rdbuf();
    return texte.str();
}

// The data rows of a CSV (after its two header lines), each as its doubles.
std::vector<std::vector<double>> litRangees(const fs::path& chemin)
{
    std::vector<std::vector<double>> rangees;
    std::istringstream texte(litFichier(chemin));
    std::string ligne;
    for (int numero = 0; std::getline(texte, ligne); ++numero)
    {
        if (numero < 2)
            continue;
        std::vector<double> champs;
        const char* p = ligne.data();
        const char* fin = p + ligne.size();
        while (p < fin)
        {
            double v = 0;
            const auto r = std::from_chars(p, fin, v);
            EXPECT_EQ(r.ec, std::errc()) << ligne;
            champs.push_back(v);
            p = r.ptr + 1;
        }
        rangees.push_back(champs);
    }
    return rangees;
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

const char* nomIntegrateur(Integrateur i)
{
    return i == Integrateur::Euler ? "euler" : (i == Integrateur::QuatreEtapes ? "four-stage" : "rk4");
}

std::string enTexte(double v)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.17g", v);
    return texte;
}

std::vector<std::string> optionsDe(const Programme& p)
{
    return {"--masses", std::to_string(p.masses), "--integrator", nomIntegrateur(p.integrateur), "--slowdown",
            enTexte(p.ralenti), "--threshold", enTexte(p.seuilVitesse)};
}
} // namespace

// Each of the eight programs' configurations, run by fil without a window, passes through the
// states pinned by the determinism table: the windowed programs' trajectory, bit for bit.
TEST(SansFenetre, SuitLaTableDeDeterminismeDesHuitProgrammes)
{
    DossierTemporaire dossier;
    for (const Programme& p : programmes)
    {
        SCOPED_TRACE(p.nom);
        const determinisme::Ligne* attendue = nullptr;
        for (const determinisme::Ligne& l : determinisme::lignes)
            if (std::strcmp(l.programme, p.nom) == 0)
                attendue = &l;
        ASSERT_NE(attendue, nullptr);
        std::vector<std::string> arguments = optionsDe(p);
        arguments.insert(arguments.end(), {"--csv", "run.csv", "--duration", "5", "--every", "1000"});
        const Execution e = lance(arguments, dossier.chemin);
        EXPECT_EQ(e.statut, attendue->dernierPas == 5000 ? 0 : 3) << e.erreurs;
        const auto rangees = litRangees(dossier.chemin / "run.csv");
        ASSERT_GE(rangees.size(), 2u);
        EXPECT_EQ(rangees[1][0], 1000 * 0.001);
        EXPECT_EQ(empreinte(rangees[1], p.masses), attendue->empreinte1000);
        EXPECT_EQ(std::llround(rangees.back()[0] / 0.001), attendue->dernierPas);
        EXPECT_EQ(empreinte(rangees.back(), p.masses), attendue->empreinteFin);
    }
}

// A chain started away from rest, with rows every 7 steps: each row holds, bit for bit, the
// library's state after that many steps, and energies that match a computation of their own.
TEST(SansFenetre, LesRangeesSontLEtatDeLaChaineEtSonEnergie)
{
    constexpr int n = 3;
    constexpr double g = 98.1;
    const double pi = std::acos(-1.0);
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
    initResolveur(4.0, 0.0);
    double totaleDepart = 0;
    for (std::size_t r = 0; r < rangees.size(); ++r)
    {
        SCOPED_TRACE("row " + std::to_string(r));
        for (long pas = 1; r > 0 && pas <= 7; ++pas)
            ASSERT_EQ(avancePas(&chaine, static_cast<long>(7 * (r - 1)) + pas), Pas::Fait);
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
         "fil: step 2155 (t = 2.155 s): an angular velocity passed the runaway threshold; the run ends there.\n"},
        {"dossier absent", {"--csv", "absent/run.csv"}, {}, 74,
         "Ecriture CSV: impossible d'ouvrir absent/run.csv: No such file or directory\n"},
        {"disque plein", {"--csv", "/dev/full", "--duration", "1"}, {}, 74,
         "Ecriture CSV: impossible d'ecrire dans /dev/full: No space left on device\n"},
        {"video, dossier absent", {"--video", "absent/film.mp4", "--duration", "1"}, {}, 74,
         "Video: impossible d'ouvrir absent/film.mp4: No such file or directory\n"},
        {"video, pas d'encodeur", {"--video", "film.mp4", "--duration", "1"}, {"PATH=/dossier-absent"}, 74,
         "Video: impossible de lancer ffmpeg (No such file or directory); installez-le (paquet Debian ffmpeg)\n"},
        {"intervalle nul", {"--csv", "run.csv", "--every", "0"}, {}, 64,
         "fil: --every: '0' is not accepted; accepted: an integer from 1 to 1000000000.\n"},
        {"duree negative", {"--csv", "run.csv", "--duration", "-1"}, {}, 64,
         "fil: --duration: '-1' is not accepted; accepted: a number from 0 to 1000000.\n"},
        {"format de video inconnu", {"--video", "film.avi"}, {}, 64,
         "fil: --video: 'film.avi' is not accepted; accepted: a file name ending in .mp4, .gif or .mkv.\n"},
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
         "fil: --compare: 'rk4' is not accepted; accepted: 2 to 8 of euler, four-stage and rk4, separated by "
         "commas.\n"},
        {"comparer l'inconnu", {"--compare", "euler,,rk4"}, {}, 64,
         "fil: --compare: 'euler,,rk4' is not accepted; accepted: 2 to 8 of euler, four-stage and rk4, separated by "
         "commas.\n"},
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
    const double degre = 3.14159265358979323846 / 180.0; // as the options convert degrees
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
    EXPECT_EQ(e.erreurs.rfind(attendu, 0), 0u) << e.erreurs;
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

// The copy of fil whose 40th solve fails (the last of the 10th four-stage step): the rows end
// at the 9th step, and the status tells it.
TEST(SansFenetre, UnSystemeNonResoluArreteLesRangees)
{
    DossierTemporaire dossier;
    const Execution e = lance({"--csv", "run.csv", "--duration", "1"}, dossier.chemin, {}, FIL_ECHEC_EXECUTABLE);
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
    const double pi = std::acos(-1.0);
    double angles[4];
    const double degres[4] = {30, 60, -20, 150};
    for (int i = 0; i < 4; ++i)
        angles[i] = (degres[i] - 90.0) * (pi / 180.0);
    const std::string fenetre =
        imageDeDepartDeLaFenetre({4, Integrateur::QuatreEtapes, 0.001, 628.3185307179587, 98.1, angles, nullptr});
    ASSERT_EQ(fenetre.size(), 500u * 500u * 3u);
    EXPECT_TRUE(premiereImage(dossier.chemin / "film.mkv") == fenetre) << "the first frame is not the window's";
}
