// fil's long chains and starts from a file: the defaults it picks above 20 masses and that they
// hold a chain near rest where the four-stage scheme's do not, the one warning line for an
// integrator and step chosen that cannot hold the chain, and --start's files, good and bad.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "LectureFil.h" // lis
#include "Stabilite.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h> // getpid
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr double degre = pi / 180.0; // as the options convert degrees

// ---- Defaults ----

// Up to 20 masses the eight programs' choice; above, rattle, 1 ms until the fastest mode near
// rest makes omega h = 1.9 (about 9200 masses), then 1.9 / omega rounded down to two digits; a
// threshold of the energy's bound, sqrt(4 E + 2 g N (N + 1)) rounded up to two digits (E = 0 for
// the horizontal start), or 200 pi when that is more. What the command line gives stays.
TEST(ChainesLongues, DefautsSelonLaTaille)
{
    const struct
    {
        std::vector<std::string> arguments;
        Integrateur integrateur;
        double pas;
        double seuil;
        bool choisis; // fil chose the integrator, step and threshold itself
    } cas[] = {
        {{"--masses", "20"}, Integrateur::QuatreEtapes, 0.001, 628.3185307179587, false},
        {{"--masses", "21"}, Integrateur::Rattle, 0.001, 628.3185307179587, true},
        {{"--masses", "1000"}, Integrateur::Rattle, 0.001, 15000.0, true}, // sqrt(2 g 1000 1001) = 14014
        {{"--masses", "1000", "--angles", "0.05"}, Integrateur::Rattle, 0.001, 628.3185307179587, true},
        {{"--masses", "9000"}, Integrateur::Rattle, 0.001, 130000.0, true}, // 1.9 / 1879.2 > 1 ms
        {{"--masses", "10000"}, Integrateur::Rattle, 0.00095, 150000.0, true}, // 1.9 / 1980.9 = 0.000959
        {{"--masses", "100000"}, Integrateur::Rattle, 0.0003, 1500000.0, true}, // 1.9 / 6264.2 = 0.000303
        {{"--masses", "1000", "--integrator", "rk4"}, Integrateur::RK4Classique, 0.001, 15000.0, false},
        {{"--masses", "10000", "--step", "0.0005", "--threshold", "1000"}, Integrateur::Rattle, 0.0005, 1000.0, false},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(enLigne(c.arguments));
        const Lecture l = lis(c.arguments);
        ASSERT_EQ(l.issue, IssueOptions::Lancer) << l.erreurs;
        EXPECT_EQ(l.erreurs, "");
        EXPECT_EQ(l.options.integrateur, c.integrateur);
        EXPECT_EQ(l.options.intervalleTemps, c.pas);
        EXPECT_EQ(l.options.seuilVitesse, c.seuil);
        if (c.choisis)
        {
            EXPECT_TRUE(l.options.integrateurChoisi && l.options.pasChoisi && l.options.seuilChoisi);
        }
        // The step holds the chain near rest for ever: rattle's fastest mode does not grow (over
        // 1e6 s, less than rounding's 1e-16 per step adds up to).
        EXPECT_LE(croissanceSur(Integrateur::Rattle, l.options.masses, l.options.gravite, l.options.intervalleTemps,
                                1e6),
                  1e-6);
    }
}

// fil's defaults for 300, 1000 and 5000 masses hanging 0.05 degrees off the vertical keep the
// chain near rest (no rod past 1 rad/s, the energy within 1e-9 of g N (N + 1) / 2) over as long
// as the test's budget allows; scripts/longues-chaines.sh runs them for 600 s. The four-stage
// scheme that fil took before for them, at 1 ms, lets the 1000-mass chain run away well within
// the time (the runaway threshold set at 1e6 rad/s, as the issue's measurements did).
TEST(ChainesLongues, LesDefautsTiennentPresDuRepos)
{
    const struct
    {
        int masses;
        double duree; // s
    } cas[] = {{300, 60.0}, {1000, 20.0}, {5000, 3.0}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.masses);
        const Lecture l = lis({"--masses", std::to_string(c.masses), "--angles", "0.05"});
        ASSERT_EQ(l.issue, IssueOptions::Lancer);
        const OptionsFil& o = l.options;
        const ParametresChaine p{o.masses, o.integrateur, o.intervalleTemps, o.seuilVitesse, o.gravite,
                                 o.angles, o.vitesses, o.methode};
        Chaine chaine{};
        ASSERT_EQ(prepareChaine(&chaine, &p), 0);
        initResolveur(4.0, 0.0);
        const double echelle = o.gravite * o.masses * (o.masses + 1) / 2;
        const double depart = calculeEnergies(o.masses, o.gravite, lisPositions(&chaine), lisVitesses(&chaine)).totale;
        const long pas = std::lround(c.duree / o.intervalleTemps);
        double plusRapide = 0.0;
        for (long k = 1; k <= pas; ++k)
        {
            ASSERT_EQ(avancePas(&chaine, k), IssuePas::Fait) << "step " << k;
            if (k % 100 == 0)
                for (int i = 0; i < o.masses; ++i)
                    plusRapide = std::max(plusRapide, std::fabs(lisVitesses(&chaine)[i]));
        }
        const double fin = calculeEnergies(o.masses, o.gravite, lisPositions(&chaine), lisVitesses(&chaine)).totale;
        EXPECT_LT(plusRapide, 1.0);
        EXPECT_LT(std::fabs(fin - depart) / echelle, 1e-9);
        libereChaine(&chaine);
    }
    const Lecture ancien = lis({"--masses", "1000", "--angles", "0.05", "--integrator", "four-stage"});
    const OptionsFil& o = ancien.options;
    const ParametresChaine p{o.masses, o.integrateur, 0.001, 1e6, o.gravite, o.angles, o.vitesses, o.methode};
    Chaine chaine{};
    ASSERT_EQ(prepareChaine(&chaine, &p), 0);
    long k = 1;
    while (k <= 10000 && avancePas(&chaine, k) == IssuePas::Fait)
        ++k;
    EXPECT_LE(k, 10000) << "the four-stage scheme held 1000 masses for 10 s";
    libereChaine(&chaine);
}

// ---- The warning ----

// An integrator and a step chosen that let the fastest mode grow more than tenfold over the run
// (--duration, or 600 s in the window) get exactly this one line; the line is read and the run
// goes on. The step it names holds, for every integrator it names, and one 10 % longer does not:
// the largest, to two digits. Holding choices, and fil's own, get none.
TEST(ChainesLongues, UneLigneDAvertissement)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* ligne; // nullptr: none
        double pasNomme;   // s, the step it names (0: none)
    } cas[] = {
        {{"--masses", "1000", "--integrator", "four-stage", "--csv", "x.csv", "--duration", "60"},
         "fil: warning: four-stage at a step of 0.001 s cannot hold a chain of 1000 masses for 60 s: its fastest "
         "mode, sqrt(4 N g) = 626.4 rad/s, would grow by a factor of 1.3e+74; --step 0.00022 or --integrator rattle "
         "can.\n",
         0.00022},
        {{"--masses", "2", "--integrator", "euler", "--angles", "150,120"},
         "fil: warning: euler at a step of 0.001 s cannot hold a chain of 2 masses for 600 s: its fastest mode, "
         "sqrt(4 N g) = 28.01 rad/s, would grow by a factor of 1.6e+102; --step 9.7e-06 or --integrator rattle "
         "can.\n",
         9.7e-06},
        {{"--masses", "2", "--compare", "euler,four-stage,rk4", "--step", "0.025", "--csv", "x.csv", "--duration",
          "60"},
         "fil: warning: euler and four-stage at a step of 0.025 s cannot hold a chain of 2 masses for 60 s: their "
         "fastest mode, sqrt(4 N g) = 28.01 rad/s, would grow by a factor of up to 1e+208; --step 9.7e-05 or "
         "--integrator rattle can.\n",
         9.7e-05},
        {{"--masses", "100000", "--integrator", "rk4", "--step", "0.001", "--csv", "x.csv", "--duration", "1"},
         "fil: warning: rk4 at a step of 0.001 s cannot hold a chain of 100000 masses for 1 s: its fastest mode, "
         "sqrt(4 N g) = 6264 rad/s, would grow by a factor of more than 1e300; --step 0.00045 or --integrator "
         "rattle can.\n",
         0.00045},
        {{}, nullptr, 0.0},
        {{"--masses", "2", "--compare", "euler,four-stage,rk4", "--csv", "x.csv", "--duration", "2"}, nullptr, 0.0},
        {{"--masses", "5000", "--integrator", "rattle4"}, nullptr, 0.0},
        {{"--masses", "100000"}, nullptr, 0.0},
        // Past its bound, rattle takes each step in parts (Rattle.cpp): it holds, at their cost.
        {{"--masses", "10000", "--integrator", "rattle", "--step", "0.00102", "--csv", "x.csv", "--duration", "60"},
         nullptr, 0.0},
        {{"--masses", "1000", "--integrator", "rk4", "--csv", "x.csv", "--duration", "1000000"}, nullptr, 0.0},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(enLigne(c.arguments));
        const Lecture l = lis(c.arguments);
        ASSERT_EQ(l.issue, IssueOptions::Lancer);
        EXPECT_EQ(l.erreurs, c.ligne != nullptr ? c.ligne : "");
        if (c.pasNomme <= 0.0)
            continue;
        const OptionsFil& o = l.options;
        const double duree = o.csv != nullptr ? o.duree : dureeFenetre;
        const int nombre = o.compare ? o.nombreChaines : 1;
        const Integrateur* choisis = o.compare ? o.integrateurs : &o.integrateur;
        for (int k = 0; k < nombre; ++k)
        {
            const double aPas = croissanceSur(choisis[k], o.masses, o.gravite, c.pasNomme, duree);
            EXPECT_LE(aPas, croissanceTolere) << k;
        }
        double plusLong = 0.0;
        for (int k = 0; k < nombre; ++k)
            plusLong = std::max(plusLong, croissanceSur(choisis[k], o.masses, o.gravite, 1.1 * c.pasNomme, duree));
        EXPECT_GT(plusLong, croissanceTolere);
    }
}

// ---- --start ----

struct Dossier
{
    fs::path chemin;
    Dossier() : chemin(fs::temp_directory_path() / ("fil_depart_" + std::to_string(::getpid())))
    {
        fs::create_directories(chemin);
    }
    ~Dossier()
    {
        fs::remove_all(chemin);
    }
    std::string ecrit(const std::string& nom, const std::string& texte) const
    {
        std::ofstream(chemin / nom) << texte;
        return (chemin / nom).string();
    }
};

// A run of fil --csv of two masses, its rows at 0 and 0.001 s (the four-stage scheme's memory
// after them), as fil writes it.
const std::string enteteDeux = "# masses=2 integrator=four-stage accelerations=dense step_s=0.001 slowdown=3 "
                               "threshold_rad_s=628.3185307179587 gravity_s-2=98.1 theta0_rad=0,0 omega0_rad_s=0,0 "
                               "rows_every=1 duration_s=0.001 steps=1\n"
                               "t,theta_1,theta_2,omega_1,omega_2,kinetic,potential,total,relative_change";
const std::string rangeesDeux = "0,0,0,0,0,0,0,0,0\n"
                                "0.001,-4.087499994346895e-05,-9.844243727981197e-14,-0.09809999986432548,"
                                "-2.3626184947154873e-10,0.009623609996557947,-0.008019674996332646,"
                                "0.0016039350002253015,5.450000000765551e-06";

// Good files: the CSV's last row or the row at a time, its run's parameters and memory, the
// simulated time from its row; a list of N angles or 2 N numbers, exactly what --angles and
// --velocities give.
TEST(Depart, FichiersAcceptes)
{
    Dossier d;
    const std::string csv = d.ecrit("run.csv", enteteDeux + "\n" + rangeesDeux + "\n");
    const std::string memoire = d.ecrit("memoire.csv", enteteDeux + ",omega_prev_1,omega_prev_2\n"
                                        "0,0,0,0,0,0,0,0,0,0,0\n"
                                        "0.001,0.25,-0.5,1.5,-2,1,2,3,4,0.75,-0.125\n");
    const std::string liste = d.ecrit("liste.txt", "10 20\n30,\t40\n\n50 60\n");

    const Lecture derniere = lis({"--start", csv});
    ASSERT_EQ(derniere.issue, IssueOptions::Lancer) << derniere.erreurs;
    EXPECT_EQ(derniere.options.masses, 2);
    EXPECT_EQ(derniere.options.angles[0], -4.087499994346895e-05);
    EXPECT_EQ(derniere.options.vitesses[1], -2.3626184947154873e-10);
    EXPECT_EQ(derniere.options.pasDepart, 1);
    EXPECT_EQ(derniere.options.methode, MethodeAccelerations::Dense);
    EXPECT_TRUE(derniere.options.memoire.empty());

    const Lecture premiere = lis({"--start", csv + "@0", "--integrator", "rk4", "--step", "0.0005"});
    ASSERT_EQ(premiere.issue, IssueOptions::Lancer) << premiere.erreurs;
    EXPECT_EQ(premiere.options.angles[0], 0.0);
    EXPECT_EQ(premiere.options.pasDepart, 0);
    EXPECT_EQ(premiere.options.integrateur, Integrateur::RK4Classique);
    EXPECT_EQ(premiere.options.intervalleTemps, 0.0005);

    const Lecture avecMemoire = lis({"--start", memoire + "@0.0012"});
    ASSERT_EQ(avecMemoire.issue, IssueOptions::Lancer) << avecMemoire.erreurs;
    EXPECT_EQ(avecMemoire.options.integrateurMemoire, Integrateur::QuatreEtapes);
    EXPECT_EQ(avecMemoire.options.memoire, (std::vector<double>{0.75, -0.125}));
    EXPECT_EQ(avecMemoire.options.angles[1], -0.5);

    const Lecture angles = lis({"--start", liste, "--masses", "3"});
    const Lecture ligne = lis({"--masses", "3", "--angles", "10,20,30", "--velocities", "40,50,60"});
    ASSERT_EQ(angles.issue, IssueOptions::Lancer) << angles.erreurs;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(angles.options.angles[static_cast<std::size_t>(i)], ligne.options.angles[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(angles.options.vitesses[static_cast<std::size_t>(i)], ligne.options.vitesses[static_cast<std::size_t>(i)]) << i;
    }
    const Lecture seuls = lis({"--start", liste});
    ASSERT_EQ(seuls.issue, IssueOptions::Lancer) << seuls.erreurs;
    EXPECT_EQ(seuls.options.masses, 6);
    EXPECT_EQ(seuls.options.angles[5], (60.0 - 90.0) * degre);
    EXPECT_EQ(seuls.options.vitesses[5], 0.0);
}

// Bad files: each is refused with one line naming the file and why, and what --start accepts.
TEST(Depart, FichiersRefuses)
{
    Dossier d;
    const std::string accepte =
        "; accepted: a file name, with @SECONDS for a CSV's row at that time.\n";
    const std::string absent = (d.chemin / "absent.csv").string();
    const struct
    {
        const char* nom;
        std::vector<std::string> arguments;
        std::string raison;
    } cas[] = {
        {"missing", {"--start", absent}, "cannot be read (No such file or directory)"},
        {"missing, with a time", {"--start", absent + "@2"}, "cannot be read (No such file or directory)"},
        {"a folder", {"--start", d.chemin.string()},
         "it is not a regular file (a FIFO, a device or a folder); --start reads regular files only"},
        {"empty", {"--start", d.ecrit("vide.txt", "")}, "it is empty"},
        {"not a number", {"--start", d.ecrit("mot.txt", "10 20\n30 trente\n")}, "line 2: 'trente' is not a number"},
        {"wrong count", {"--masses", "3", "--start", d.ecrit("cinq.txt", "1 2 3 4 5")},
         "5 numbers, for 3 masses (N or 2 N are accepted)"},
        {"an angle out of range", {"--start", d.ecrit("loin.txt", "10\n400\n")},
         "line 2: 400 is outside -360 to 360 degrees"},
        {"a list by time", {"--start", d.ecrit("liste.txt", "10 20") + "@1"},
         "a plain list has no rows to choose by their time"},
        {"no row at that time", {"--start", d.ecrit("run.csv", enteteDeux + "\n" + rangeesDeux + "\n") + "@2"},
         "no row at t = 2 s"},
        {"no rows", {"--start", d.ecrit("entete.csv", enteteDeux + "\n")}, "no rows"},
        {"a row too short", {"--start", d.ecrit("court.csv", enteteDeux + "\n0,0,0,0\n")},
         "its row at t = 0 s has 4 fields for 9 columns"},
        {"a field not a number", {"--start", d.ecrit("nan.csv", enteteDeux + "\n0,0,x,0,0,0,0,0,0\n")},
         "'x' in its row is not a number"},
        {"other columns", {"--start", d.ecrit("colonnes.csv", "# masses=2\nt,a,b\n0,1,2\n")},
         "its second line is not the column names that fil --csv writes for 2 masses"},
        {"several chains", {"--start", d.ecrit("chaines.csv", "# chains=3 masses=2\nt\n")},
         "a run of 3 chains, where one chain's run is needed"},
        {"other masses", {"--masses", "5", "--start", d.ecrit("deux.csv", enteteDeux + "\n" + rangeesDeux + "\n")},
         "a run of 2 masses, not the 5 of --masses"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const Lecture l = lis(c.arguments);
        EXPECT_EQ(l.issue, IssueOptions::Erreur);
        const std::string& argument = c.arguments[c.arguments.size() - 1];
        EXPECT_EQ(l.erreurs, "fil: --start: '" + argument + "' is not accepted: " + c.raison + accepte);
    }
    const Lecture avecAngles = lis({"--start", d.ecrit("l.txt", "10"), "--angles", "30"});
    EXPECT_EQ(avecAngles.issue, IssueOptions::Erreur);
    EXPECT_EQ(avecAngles.erreurs, "fil: --angles: not with --start, whose file gives the start.\n");
}
} // namespace
