// fil's command line (a table of good and bad lines, and the real program facing bad ones with
// no display), its defaults against fil_rk4_10's determinism row, the energies against the
// mass-matrix form of the kinetic energy, and the order of accuracy of the integrators.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Integrateurs.h" // integrateursDecrits
#include "MesureDeterminisme.h"
#include "LectureFil.h" // lis
#include "Programmes.h"
#include "TableDeterminisme.h"
#include "TableDeterminismeFil.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h> // WEXITSTATUS
#include <vector>

namespace
{

double degres(double d)
{
    return d * pi / 180.0;
}

TEST(OptionsFil, LignesAcceptees)
{
    const Lecture defauts = lis({});
    ASSERT_EQ(defauts.issue, IssueOptions::Lancer);
    EXPECT_EQ(defauts.options.masses, 10);
    EXPECT_EQ(defauts.options.integrateur, Integrateur::QuatreEtapes);
    EXPECT_EQ(defauts.options.intervalleTemps, 0.001);
    EXPECT_EQ(defauts.options.ralenti, 3.0);
    EXPECT_EQ(defauts.options.seuilVitesse, 628.3185307179587);
    EXPECT_EQ(defauts.options.gravite, 98.1);
    EXPECT_EQ(defauts.options.methode, MethodeAccelerations::Dense);
    EXPECT_FALSE(defauts.options.sansSouris);
    const Lecture sansSouris = lis({"--masses", "3", "--no-mouse", "--angles", "10"});
    ASSERT_EQ(sansSouris.issue, IssueOptions::Lancer) << sansSouris.erreurs;
    EXPECT_TRUE(sansSouris.options.sansSouris);
    EXPECT_EQ(sansSouris.options.masses, 3);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(defauts.options.angles[static_cast<std::size_t>(i)], 0.0) << i; // exactly horizontal, as the eight start
        EXPECT_EQ(defauts.options.vitesses[static_cast<std::size_t>(i)], 0.0) << i;
    }
    EXPECT_EQ(defauts.sortie + defauts.erreurs, "");

    const Lecture l = lis({"--masses", "3", "--integrator=rk4", "--step", "2.5e-4", "--slowdown=1", "--threshold",
                           "100", "--gravity", "9.81", "--angles", "0,45,-90", "--velocities=10"});
    ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
    EXPECT_EQ(l.options.masses, 3);
    EXPECT_EQ(l.options.integrateur, Integrateur::RK4Classique);
    EXPECT_EQ(l.options.intervalleTemps, 2.5e-4);
    EXPECT_EQ(l.options.ralenti, 1.0);
    EXPECT_EQ(l.options.seuilVitesse, 100.0);
    EXPECT_EQ(l.options.gravite, 9.81);
    // From the downward vertical: 0 hangs (-pi/2 from the horizontal), 45 is halfway up.
    EXPECT_DOUBLE_EQ(l.options.angles[0], -pi / 2);
    EXPECT_DOUBLE_EQ(l.options.angles[1], -pi / 4);
    EXPECT_DOUBLE_EQ(l.options.angles[2], -pi);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(l.options.vitesses[static_cast<std::size_t>(i)], degres(10.0)) << i;

    const Lecture euler = lis({"--integrator", "euler", "--masses", "100", "--angles", "30"});
    ASSERT_EQ(euler.issue, IssueOptions::Lancer) << euler.erreurs;
    EXPECT_EQ(euler.options.integrateur, Integrateur::Euler);
    EXPECT_DOUBLE_EQ(euler.options.angles[99], degres(-60.0)); // one value for every rod
}

// Every integrator of the table (integrateurs.def) is the one its name chooses, alone and in a
// --compare list of them all (cut to the list's longest), and the name its CSV and messages give it;
// --help lists each one with its words. No two share a name, and none is a prefix that the others
// would be taken for.
TEST(OptionsFil, ChaqueIntegrateurParSonNom)
{
    std::vector<std::string> comparees;
    const Lecture aide = lis({"--help"});
    for (const DescriptionIntegrateur& d : integrateursDecrits)
    {
        SCOPED_TRACE(d.nom);
        const Lecture l = lis({"--masses", "2", "--integrator", d.nom});
        ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
        EXPECT_EQ(l.options.integrateur, d.integrateur);
        EXPECT_STREQ(nomIntegrateur(d.integrateur), d.nom);
        EXPECT_NE(aide.sortie.find(std::string(d.nom) + " (" + d.aide + ")"), std::string::npos);
        EXPECT_EQ(lis({"--integrator", std::string(d.nom) + "x"}).issue, IssueOptions::Erreur);
        for (const DescriptionIntegrateur& autre : integrateursDecrits)
            EXPECT_TRUE(&autre == &d || std::string(autre.nom) != d.nom) << autre.nom;
        comparees.push_back(d.nom);
    }
    if (comparees.size() > comparaisonsMax)
        comparees.resize(comparaisonsMax);
    std::string liste;
    for (const std::string& nom : comparees)
        liste += (liste.empty() ? "" : ",") + nom;
    const Lecture l = lis({"--masses", "2", "--compare", liste});
    ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
    ASSERT_EQ(l.options.nombreChaines, static_cast<int>(comparees.size()));
    for (std::size_t k = 0; k < comparees.size(); ++k)
        EXPECT_EQ(l.options.integrateurs[k], integrateursDecrits[k].integrateur) << k;
}

// Dense up to massesMaxDenseParDefaut masses, linear above, unless --accelerations says.
TEST(OptionsFil, MethodeDesAccelerations)
{
    const struct
    {
        std::vector<std::string> arguments;
        MethodeAccelerations methode;
    } cas[] = {
        {{"--masses", "20"}, MethodeAccelerations::Dense},
        {{"--masses", "21"}, MethodeAccelerations::Lineaire},
        {{"--masses", "2000"}, MethodeAccelerations::Lineaire},
        {{"--masses", "5000"}, MethodeAccelerations::Lineaire},
        {{"--masses", "100000"}, MethodeAccelerations::Lineaire},
        {{"--accelerations", "linear", "--masses", "1"}, MethodeAccelerations::Lineaire},
        {{"--masses", "200", "--accelerations=dense"}, MethodeAccelerations::Dense},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.arguments[1]);
        const Lecture l = lis(c.arguments);
        ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
        EXPECT_EQ(l.options.methode, c.methode);
    }
}

TEST(OptionsFil, AideEtVersion)
{
    const Lecture aide = lis({"--masses", "2", "--help", "--masses", "0"});
    EXPECT_EQ(aide.issue, IssueOptions::Aide);
    EXPECT_EQ(aide.erreurs, "");
    for (const char* attendu : {"--masses N", "Default: 10.", "--integrator", "euler, four-stage, rk4, rattle or rattle4",
                                "--step", "Default: 0.001 up to 20 masses;", "--slowdown", "--threshold", "200 pi", "--gravity",
                                "Default: 98.1.", "--angles", "downward vertical", "--velocities", "--version",
                                "--accelerations METHOD", "dense or linear", "Default: dense up to 20 masses, linear above.",
                                "g N (N + 1) / 2"})
        EXPECT_NE(aide.sortie.find(attendu), std::string::npos) << attendu;
    const Lecture version = lis({"--version"});
    EXPECT_EQ(version.issue, IssueOptions::Version);
    EXPECT_EQ(version.sortie.rfind("fil ", 0), 0u) << version.sortie;
    EXPECT_EQ(version.sortie.back(), '\n');
}

// The lines that are not accepted, each with the one line it must get.
struct LigneRefusee
{
    std::vector<std::string> arguments;
    const char* message;
};

const std::string entiers = "accepted: an integer from 1 to 100000.\n";
const LigneRefusee lignesRefusees[] = {
    {{"--masses", "0"}, "fil: --masses: '0' is not accepted; "},
    {{"--masses", "100001"}, "fil: --masses: '100001' is not accepted; "},
    {{"--masses", "-1"}, "fil: --masses: '-1' is not accepted; "},
    {{"--masses", "201", "--accelerations", "dense"},
     "fil: --masses: '201' is not accepted with --accelerations dense; accepted: an integer from 1 to 200.\n"},
    {{"--accelerations", "sparse"}, "fil: --accelerations: 'sparse' is not accepted; accepted: dense or linear.\n"},
    {{"--masses=dix"}, "fil: --masses: 'dix' is not accepted; "},
    {{"--masses", "2.5"}, "fil: --masses: '2.5' is not accepted; "},
    {{"--masses", ""}, "fil: --masses: '' is not accepted; "},
    {{"--masses"}, "fil: --masses: no value given; "},
    {{"--integrator", "verlet"},
     "fil: --integrator: 'verlet' is not accepted; accepted: euler, four-stage, rk4, rattle or rattle4.\n"},
    {{"--resumable", "oui", "--csv", "x.csv"}, "fil: --resumable: 'oui' is not accepted; accepted: yes or no.\n"},
    {{"--resumable", "yes"}, "fil: --resumable: only with --csv.\n"},
    {{"--resumable", "yes", "--csv", "x.csv", "--compare", "rk4,rattle"},
     "fil: --resumable: only for one chain, without --compare or --spread.\n"},
    {{"--start", ""}, "fil: --start: '' is not accepted; accepted: a file name, with @SECONDS for a CSV's row at that "
                      "time.\n"},
    {{"--step", "0"}, "fil: --step: '0' is not accepted; accepted: a number from 0.000001 to 0.04.\n"},
    {{"--step", "nan"}, "fil: --step: 'nan' is not accepted; accepted: a number from 0.000001 to 0.04.\n"},
    {{"--slowdown", "0.5"}, "fil: --slowdown: '0.5' is not accepted; accepted: a number from 1 to 1000.\n"},
    {{"--threshold", "-1"}, "fil: --threshold: '-1' is not accepted; accepted: a number from 0.001 to 1000000.\n"},
    {{"--gravity", "1e400"}, "fil: --gravity: '1e400' is not accepted; accepted: a number from 0.001 to 10000.\n"},
    // A list's length is told as the number of masses it is for.
    {{"--masses", "3", "--angles", "10,20"},
     "fil: --angles: '10,20' is not accepted; accepted: one number or a list of 3 numbers separated by commas, each "
     "from -360 to 360.\n"},
    {{"--angles", "10,,20"},
     "fil: --angles: '10,,20' is not accepted; accepted: one number or a list of 10 numbers separated by commas, "
     "each from -360 to 360.\n"},
    {{"--angles", "400"}, "fil: --angles: '400' is not accepted; accepted: one number or a list of 10 numbers "
                          "separated by commas, each from -360 to 360.\n"},
    {{"--masses", "2", "--velocities", "1,2,3"},
     "fil: --velocities: '1,2,3' is not accepted; accepted: one number or a list of 2 numbers separated by commas, "
     "each from -36000 to 36000.\n"},
    {{"--masses", "1", "--angles", "10,20"},
     "fil: --angles: '10,20' is not accepted; accepted: one number from -360 to 360.\n"},
    {{"--masse", "3"}, "fil: unknown option '--masse'; accepted: --masses, --integrator, --accelerations, --step, "
                       "--slowdown, --threshold, --gravity, --angles, --velocities, --lengths, --mass-values, "
                       "--joint-friction, --air-drag, --drive-x, --drive-y, --drive-omega, --drive-phase, --start, "
                       "--compare, --spread, "
                       "--csv, --video, --duration, --every, --resumable, --show, --lyapunov, --lyapunov-every, "
                       "--lyapunov-csv, --section, --section-csv, --no-mouse, --help, --version.\n"},
    {{"5"}, "fil: unknown option '5'; "},
};

std::string messageComplet(const LigneRefusee& l)
{
    std::string m = l.message;
    if (m.back() == '\n')
        return m;
    if (m.find("--masses") != std::string::npos)
        return m + entiers;
    return m; // only the start is given
}

TEST(OptionsFil, LignesRefusees)
{
    for (const LigneRefusee& l : lignesRefusees)
    {
        SCOPED_TRACE(l.message);
        const Lecture lecture = lis(l.arguments);
        EXPECT_EQ(lecture.issue, IssueOptions::Erreur);
        EXPECT_EQ(lecture.sortie, "");
        const std::string attendu = messageComplet(l);
        if (attendu.back() == '\n')
            EXPECT_EQ(lecture.erreurs, attendu);
        else
            EXPECT_EQ(lecture.erreurs.rfind(attendu, 0), 0u) << lecture.erreurs;
        EXPECT_EQ(std::count(lecture.erreurs.begin(), lecture.erreurs.end(), '\n'), 1);
    }
}

// The real program, with no display to open: a refused line gets its one line and status 64,
// and nothing else, so no window was tried.
TEST(OptionsFil, ProgrammeSansFenetre)
{
    const struct
    {
        const char* arguments;
        int statut;
        const char* erreurs;
    } cas[] = {
        {"--masses 0", 64, "fil: --masses: '0' is not accepted; accepted: an integer from 1 to 100000.\n"},
        {"--masses=-5", 64, "fil: --masses: '-5' is not accepted; accepted: an integer from 1 to 100000.\n"},
        {"--masses 100001", 64, "fil: --masses: '100001' is not accepted; accepted: an integer from 1 to 100000.\n"},
        {"--integrator=verlet", 64,
         "fil: --integrator: 'verlet' is not accepted; accepted: euler, four-stage, rk4, rattle or rattle4.\n"},
        {"--start /dossier-absent/run.csv", 64,
         "fil: --start: '/dossier-absent/run.csv' is not accepted: cannot be read (No such file or directory); "
         "accepted: a file name, with @SECONDS for a CSV's row at that time.\n"},
        {"--version", 0, ""},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.arguments);
        const std::string commande =
            std::string("env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY ") + CHEMIN_FIL + " " + c.arguments +
            " 2>&1 >/dev/null";
        std::FILE* flux = popen(commande.c_str(), "r");
        ASSERT_NE(flux, nullptr);
        std::string erreurs;
        for (int ch = std::fgetc(flux); ch != EOF; ch = std::fgetc(flux))
            erreurs += static_cast<char>(ch);
        const int statut = pclose(flux);
        ASSERT_TRUE(WIFEXITED(statut));
        EXPECT_EQ(WEXITSTATUS(statut), c.statut);
        EXPECT_EQ(erreurs, c.erreurs);
    }
}

// fil's defaults are fil_rk4_10's chain, on fil's own sine and cosine: the same parameters, and
// a motion that follows the program's (on the C library's) to the rounding of the last bits over
// the first steps, before the chaos of ten masses makes those bits grow; the failure dump is the
// program's, word for word.
TEST(OptionsFil, DefautsCommeFilRk4_10)
{
    const Lecture defauts = lis({});
    const OptionsFil& o = defauts.options;
    ParametresChaine fil{o.masses, o.integrateur, o.intervalleTemps, o.seuilVitesse, o.gravite,
                         o.angles, o.vitesses,    o.methode};
    ParametresChaine programme = chaineDuProgramme(programmes[0]);
    ASSERT_STREQ(programmes[0].nom, "fil_rk4_10");
    EXPECT_EQ(fil.arithmetique, Arithmetique::Fil);
    EXPECT_EQ(programme.arithmetique, Arithmetique::Bibliotheque);
    EXPECT_EQ(fil.masses, programme.masses);
    EXPECT_EQ(fil.integrateur, programme.integrateur);
    EXPECT_EQ(fil.intervalleTemps, programme.intervalleTemps);
    EXPECT_EQ(fil.seuilVitesse, programme.seuilVitesse);
    EXPECT_EQ(fil.gravite, programme.gravite);
    EXPECT_EQ(fil.methode, programme.methode);

    initResolveur(4.0, 0.0);
    Chaine a{}, b{};
    ASSERT_EQ(prepareChaine(&a, &fil), 0);
    ASSERT_EQ(prepareChaine(&b, &programme), 0);
    for (long image = 1; image <= 200; ++image)
    {
        ASSERT_EQ(avancePas(&a, image), IssuePas::Fait);
        ASSERT_EQ(avancePas(&b, image), IssuePas::Fait);
        for (int i = 0; i < o.masses; ++i)
        {
            EXPECT_NEAR(lisPositions(&a)[i], lisPositions(&b)[i], 1e-13) << image << ", rod " << i;
            EXPECT_NEAR(lisVitesses(&a)[i], lisVitesses(&b)[i], 1e-10) << image << ", rod " << i;
        }
    }
    libereChaine(&a);
    libereChaine(&b);
    const Mesure m = mesure(fil);
    EXPECT_EQ(m.releve, determinisme::lignes[0].releve);
}

// fil's table (TableDeterminismeFil.h): each command line's trajectory, bit for bit. The test
// command runs it a second time with glibc told to take its paths for a processor without FMA,
// which must change nothing.
class DeterminismeFil : public testing::TestWithParam<determinismeFil::Ligne>
{
};
INSTANTIATE_TEST_SUITE_P(, DeterminismeFil, testing::ValuesIn(determinismeFil::lignes),
                         [](const testing::TestParamInfo<determinismeFil::Ligne>& i) { return i.param.nom; });

TEST_P(DeterminismeFil, CommeLaTableLeFixe)
{
    const determinismeFil::Ligne& ligne = GetParam();
    std::vector<std::string> arguments;
    for (const char* const* option = ligne.options; *option != nullptr; ++option)
        arguments.emplace_back(*option);
    const Lecture l = lis(arguments);
    ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
    const OptionsFil& o = l.options;
    const ParametresChaine parametres{o.masses, o.integrateur, o.intervalleTemps, o.seuilVitesse, o.gravite,
                                      o.angles, o.vitesses,    o.methode};
    initResolveur(4.0, 0.0);
    Chaine chaine{};
    ASSERT_EQ(prepareChaine(&chaine, &parametres), 0);
    unsigned long long empreinte1000 = 0;
    long dernierPas = 0;
    for (long image = 1; image <= 5000; ++image)
    {
        const IssuePas pas = avancePas(&chaine, image);
        ASSERT_NE(pas, IssuePas::Echec) << image;
        if (image == 1000)
            empreinte1000 = empreinteEtat(&chaine);
        dernierPas = image;
        if (pas != IssuePas::Fait)
            break;
    }
    const unsigned long long empreinteFin = empreinteEtat(&chaine);
    libereChaine(&chaine);
    EXPECT_EQ(empreinte1000, ligne.empreinte1000);
    EXPECT_EQ(dernierPas, ligne.dernierPas);
    EXPECT_EQ(empreinteFin, ligne.empreinteFin);
}

// Kinetic energy from the mass matrix of the equations of motion, T = 1/2 sum_ij (N - max(i, j))
// cos(th_i - th_j) om_i om_j, and potential from the heights of the rods' inner ends,
// V = g sum_i (N - i) sin th_i: neither adds up the masses' Cartesian velocities.
Energies energiesParLaMatrice(int n, double g, const double* th, const double* om)
{
    Energies e{0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            e.cinetique += 0.5 * (n - std::max(i, j)) * std::cos(th[i] - th[j]) * om[i] * om[j];
        e.potentielle += g * (n - i) * std::sin(th[i]);
    }
    e.totale = e.cinetique + e.potentielle;
    return e;
}

TEST(Energies, CommeLaMatriceDeMasse)
{
    const double th[] = {-1.2, 0.3, 2.9, -0.4, 1.0, -2.2, 0.7};
    const double om[] = {3.0, -1.5, 0.25, 7.0, -4.0, 2.0, -0.5};
    for (int n = 1; n <= 7; ++n)
    {
        SCOPED_TRACE(n);
        const Energies e = calculeEnergies(n, 98.1, th, om);
        const Energies r = energiesParLaMatrice(n, 98.1, th, om);
        const double echelle = 1.0 + std::fabs(r.cinetique) + std::fabs(r.potentielle);
        EXPECT_NEAR(e.cinetique, r.cinetique, 1e-13 * echelle);
        EXPECT_NEAR(e.potentielle, r.potentielle, 1e-13 * echelle);
        EXPECT_EQ(e.totale, e.cinetique + e.potentielle);
    }
    // The hanging chain at rest: V = -g N (N + 1) / 2, the scale of the readout's relative change.
    const double pendus[] = {-pi / 2, -pi / 2, -pi / 2, -pi / 2};
    const double repos[] = {0.0, 0.0, 0.0, 0.0};
    EXPECT_NEAR(calculeEnergies(4, 98.1, pendus, repos).totale, -98.1 * 10, 1e-12);
    EXPECT_EQ(calculeEnergies(4, 98.1, repos, repos).totale, 0.0);
}

// The chain's state after `duree` seconds from a fixed start, with one integrator and step.
std::vector<double> integre(Integrateur integrateur, double h, double duree)
{
    const double angles[] = {-0.3, 0.4};
    const double vitesses[] = {1.0, -2.0};
    const ParametresChaine p{2, integrateur, h, 1e6, 98.1, angles, vitesses};
    Chaine chaine{};
    EXPECT_EQ(prepareChaine(&chaine, &p), 0);
    initResolveur(4.0, 0.0);
    const long pas = std::lround(duree / h);
    for (long image = 1; image <= pas; ++image)
        EXPECT_EQ(avancePas(&chaine, image), IssuePas::Fait);
    const std::vector<double> etat = {lisPositions(&chaine)[0], lisPositions(&chaine)[1], lisVitesses(&chaine)[0],
                                      lisVitesses(&chaine)[1]};
    libereChaine(&chaine);
    return etat;
}

double ecart(const std::vector<double>& a, const std::vector<double>& b)
{
    double e = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        e = std::max(e, std::fabs(a[i] - b[i]));
    return e;
}

// Halving the step divides the error at a fixed time by 2^p for a method of order p. The
// reference is classic RK4 with a step 64 times smaller than the smallest tried.
TEST(Integrateurs, OrdreEnDivisantLePas)
{
    scenario::reinitialise();
    constexpr double duree = 0.256; // s
    const std::vector<double> reference = integre(Integrateur::RK4Classique, 0.002 / 256, duree);
    const struct
    {
        const char* nom;
        Integrateur integrateur;
        double pas; // s, the largest step; then half of it
        double rapportMin, rapportMax;
    } cas[] = {
        {"Euler, order 1", Integrateur::Euler, 0.001, 1.8, 2.2},
        {"four-stage, order 2 (started with om(-h) = om(0))", Integrateur::QuatreEtapes, 0.002, 3.6, 4.4},
        {"classic RK4, order 4", Integrateur::RK4Classique, 0.008, 14.0, 18.0},
        {"RATTLE, order 2", Integrateur::Rattle, 0.004, 3.6, 4.4},
        {"RATTLE in Yoshida's triple jump, order 4", Integrateur::Rattle4, 0.008, 14.0, 18.0},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const double e1 = ecart(integre(c.integrateur, c.pas, duree), reference);
        const double e2 = ecart(integre(c.integrateur, c.pas / 2, duree), reference);
        const double e4 = ecart(integre(c.integrateur, c.pas / 4, duree), reference);
        EXPECT_GT(e1 / e2, c.rapportMin) << e1 << " " << e2;
        EXPECT_LT(e1 / e2, c.rapportMax) << e1 << " " << e2;
        EXPECT_GT(e2 / e4, c.rapportMin) << e2 << " " << e4;
        EXPECT_LT(e2 / e4, c.rapportMax) << e2 << " " << e4;
    }
}
} // namespace
