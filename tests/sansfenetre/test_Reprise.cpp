// fil without a window, run as a user runs it: a run continued with --start from its own CSV
// equals the uninterrupted run bit for bit, from its last row or the row at a time; the CSV's
// first line names what fil picked for a long chain; an unfit integrator gets its one warning
// line and the run goes on; a bad start file, or a hostile one, ends fil with its one line and
// status 64 before anything is written; and the longest chain fil takes runs.

#include "Fichiers.h"     // DossierTemporaire, litFichier, litRangees
#include "Integrateurs.h" // integrateursDecrits: every integrator, its memory's columns

#include <cstdlib>  // std::system, mkdtemp
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h> // mkfifo
#include <sys/wait.h> // WEXITSTATUS
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Execution
{
    int statut;
    std::string erreurs;
};

// fil in the folder with these arguments (no quoting needed: the tests' own words), its standard
// error stream read back.
Execution lance(const fs::path& dossier, const std::string& arguments)
{
    const std::string commande = "cd '" + dossier.string() + "' && '" FIL_EXECUTABLE "' " + arguments +
                                 " >/dev/null 2>erreurs.txt";
    const int statut = std::system(commande.c_str());
    Execution e{WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, litFichier(dossier / "erreurs.txt")};
    fs::remove(dossier / "erreurs.txt");
    return e;
}

// The CSV's column names and its rows as text fields, each read back as its double.
struct Tableau
{
    std::string entete;
    std::vector<std::string> colonnes;
    std::vector<std::vector<double>> rangees;
};

Tableau litCsv(const fs::path& chemin)
{
    Tableau t;
    std::ifstream f(chemin);
    std::string ligne;
    std::getline(f, t.entete);
    std::getline(f, ligne);
    std::stringstream noms(ligne);
    for (std::string nom; std::getline(noms, nom, ',');)
        t.colonnes.push_back(nom);
    t.rangees = litRangees(chemin);
    return t;
}

bool memesBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs of 2 s, and of 1 s continued by --start for 1 s more, rows every 50 steps: from t = 1 s
// on, every column of the continued run (its time, angles, velocities, energies and memory) is
// the uninterrupted run's, bit for bit; relative_change alone counts from the continued run's own
// start. Every integrator of the table (integrateurs.def), each with --resumable yes, whose columns
// are its memory's, N per group its row names (the four-stage scheme and RATTLE need theirs;
// Euler and classic RK4 have none); a few with chains of their own besides. The same from the row
// at t = 1 s of the longer run.
TEST(Reprise, CommeLeRunIninterrompu)
{
    struct Cas
    {
        std::string nom;
        std::string options;
        const DescriptionIntegrateur* integrateur; // the memory's columns to expect, or none
        int masses;
    };
    std::vector<Cas> cas = {
        {"rattle, 30 rods", "--masses 30 --angles 60 --integrator rattle --resumable yes", nullptr, 30},
        {"rattle4, 5 rods", "--masses 5 --angles 170 --integrator rattle4 --resumable yes", nullptr, 5},
        {"euler, 2 rods", "--masses 2 --angles 30 --integrator euler --velocities 10", nullptr, 2},
    };
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        cas.push_back({std::string(d.nom) + ", 3 rods",
                       "--masses 3 --angles 150,120,100 --integrator " + std::string(d.nom) + " --resumable yes", &d,
                       3});
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire d;
        ASSERT_EQ(lance(d.chemin, c.options + " --duration 2 --every 50 --csv entier.csv").statut, 0);
        ASSERT_EQ(lance(d.chemin, c.options + " --duration 1 --every 50 --csv debut.csv").statut, 0);
        const std::string suite = c.options.substr(c.options.find("--resumable") == std::string::npos
                                                       ? c.options.size()
                                                       : c.options.find("--resumable"));
        const Execution e = lance(d.chemin, "--start debut.csv --duration 1 --every 50 --csv suite.csv " + suite);
        ASSERT_EQ(e.statut, 0) << e.erreurs;
        EXPECT_EQ(lance(d.chemin, "--start entier.csv@1 --duration 1 --every 50 --csv milieu.csv " + suite).statut, 0);
        const Tableau entier = litCsv(d.chemin / "entier.csv");
        ASSERT_EQ(entier.rangees.size(), 41u);
        if (c.integrateur != nullptr)
        {
            std::vector<std::string> memoire;
            for (int g = 0; g < groupesMemoire(c.integrateur->integrateur); ++g)
                for (int i = 1; i <= c.masses; ++i)
                    memoire.push_back(c.integrateur->colonnesMemoire[g] + std::to_string(i));
            const auto apres = std::find(entier.colonnes.begin(), entier.colonnes.end(), "relative_change") + 1;
            EXPECT_EQ(std::vector<std::string>(apres, entier.colonnes.end()), memoire);
        }
        for (const char* nom : {"suite.csv", "milieu.csv"})
        {
            SCOPED_TRACE(nom);
            const Tableau t = litCsv(d.chemin / nom);
            ASSERT_EQ(t.colonnes, entier.colonnes);
            ASSERT_EQ(t.rangees.size(), 21u);
            const auto ecart = static_cast<std::size_t>(
                std::find(t.colonnes.begin(), t.colonnes.end(), "relative_change") - t.colonnes.begin());
            for (std::size_t r = 0; r < t.rangees.size(); ++r)
                for (std::size_t k = 0; k < t.colonnes.size(); ++k)
                    if (k != ecart)
                    {
                        ASSERT_TRUE(memesBits(t.rangees[r][k], entier.rangees[20 + r][k]))
                            << "row " << r << ", " << t.colonnes[k] << ": " << t.rangees[r][k] << " and "
                            << entier.rangees[20 + r][k];
                    }
        }
    }
}

// Above 20 masses the first line names what fil picked and the fastest mode that it picked by;
// up to 20, and for what the command line gave, it says nothing more than before.
TEST(Reprise, LaPremiereLigneDitCeQueFilAChoisi)
{
    DossierTemporaire d;
    ASSERT_EQ(lance(d.chemin, "--masses 50 --csv cinquante.csv --duration 0.01").statut, 0);
    const std::string cinquante = litCsv(d.chemin / "cinquante.csv").entete;
    EXPECT_EQ(cinquante.rfind("# masses=50 integrator=rattle accelerations=linear step_s=0.001 slowdown=3 "
                              "threshold_rad_s=710 gravity_s-2=98.1 ",
                              0),
              0u)
        << cinquante.substr(0, 200);
    const std::string fin = " picked=integrator,step,threshold fastest_mode_rad_s=140.07141035914503";
    EXPECT_EQ(cinquante.substr(cinquante.size() - fin.size()), fin);
    ASSERT_EQ(lance(d.chemin, "--masses 50 --integrator rk4 --step 0.0005 --threshold 700 --csv donnes.csv "
                              "--duration 0.01")
                  .statut,
              0);
    EXPECT_EQ(litCsv(d.chemin / "donnes.csv").entete.find("picked="), std::string::npos);
    ASSERT_EQ(lance(d.chemin, "--masses 20 --csv vingt.csv --duration 0.01").statut, 0);
    EXPECT_EQ(litCsv(d.chemin / "vingt.csv").entete.find("picked="), std::string::npos);
}

// An integrator that cannot hold the chain for the run: one line, then the whole run.
TEST(Reprise, UnAvertissementEtLeRunContinue)
{
    DossierTemporaire d;
    const Execution e = lance(d.chemin, "--masses 2 --integrator euler --csv euler.csv --duration 10 --every 100");
    EXPECT_EQ(e.statut, 0);
    EXPECT_EQ(e.erreurs, "fil: warning: euler at a step of 0.001 s cannot hold a chain of 2 masses for 10 s: its "
                         "fastest mode, sqrt(4 N g) = 28.01 rad/s, would grow by a factor of 51; --step 0.00058 or "
                         "--integrator rattle can.\n");
    EXPECT_EQ(litCsv(d.chemin / "euler.csv").rangees.size(), 101u);
}

// A bad start file: one line, status 64, and no CSV made.
TEST(Reprise, MauvaisFichierDeDepart)
{
    DossierTemporaire d;
    std::ofstream(d.chemin / "liste.txt") << "10 20 abc\n";
    const Execution e = lance(d.chemin, "--start liste.txt --csv run.csv");
    EXPECT_EQ(e.statut, 64);
    EXPECT_EQ(e.erreurs, "fil: --start: 'liste.txt' is not accepted: line 1: 'abc' is not a number; accepted: a "
                         "file name, with @SECONDS for a CSV's row at that time.\n");
    EXPECT_FALSE(fs::exists(d.chemin / "run.csv"));
    const Execution absent = lance(d.chemin, "--start absent.csv@3 --csv run.csv");
    EXPECT_EQ(absent.statut, 64);
    EXPECT_EQ(std::count(absent.erreurs.begin(), absent.erreurs.end(), '\n'), 1) << absent.erreurs;
    EXPECT_FALSE(fs::exists(d.chemin / "run.csv"));
}

// A run continued from its row at t = 0.2 s that runs away later: the step and the time its line
// names are those of the CSV's last row, counted from the first run's start (as the rows and the
// signal's line count them), not from the continued run's own first step. The same for a chain of
// --spread that stops alone.
TEST(Reprise, LeMessageDitLeTempsDuCsv)
{
    const struct
    {
        const char* nom;
        std::string options;
        const char* avant; // what precedes the time in the line
    } cas[] = {
        {"one chain", "", "fil: step 380 (t = "},
        {"a chain of a spread", " --spread 2,0.5", "fil: chain 1 (four-stage): step 380 (t = "},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire d;
        ASSERT_EQ(lance(d.chemin, "--masses 2 --angles 170 --threshold 30 --resumable yes --duration 0.2 --csv a.csv")
                      .statut,
                  0);
        const Execution e = lance(d.chemin, "--start a.csv --duration 10 --csv b.csv" + c.options);
        EXPECT_EQ(e.statut, 3) << e.erreurs;
        const std::string csv = litFichier(d.chemin / "b.csv");
        const std::size_t derniere = csv.rfind('\n', csv.size() - 2) + 1;
        const std::string temps = csv.substr(derniere, csv.find(',', derniere) - derniere);
        if (c.options.empty())
            EXPECT_EQ(e.erreurs, c.avant + temps + " s): an angular velocity passed the runaway threshold; the run "
                                                  "ends there.\n");
        else
            EXPECT_NE(e.erreurs.find(" (t = " + temps + " s): an angular velocity passed the runaway threshold; "
                                                        "this chain stops there.\n"),
                      std::string::npos)
                << e.erreurs;
        EXPECT_EQ(e.erreurs.rfind(c.avant, 0), 0u) << e.erreurs;
        EXPECT_GT(std::stod(temps), 0.3);
    }
}

// The run a.csv of three rods that the hostile start files below are made from.
std::string runDeDepart(const fs::path& dossier)
{
    EXPECT_EQ(lance(dossier, "--masses 3 --angles 150,120,100 --resumable yes --duration 0.05 --every 10 --csv a.csv")
                  .statut,
              0);
    return litFichier(dossier / "a.csv");
}

// a.csv's first line with `reglage` (key=value) in place of its key's own.
std::string avecReglage(const std::string& run, const std::string& reglage)
{
    const std::string cle = reglage.substr(0, reglage.find('=') + 1);
    const std::size_t debut = run.find(" " + cle) + 1;
    return run.substr(0, debut) + reglage + run.substr(run.find(' ', debut));
}

void ecrit(const fs::path& chemin, const std::string& octets)
{
    std::ofstream(chemin, std::ios::binary) << octets;
}

// Start files that are not what they seem, each refused by one line on the standard error stream
// (control characters shown escaped), status 64, before anything is opened or written: no run
// file made, the start file as it was. The bounds are those --help states: regular files only,
// lines of at most 32 MiB, a plain list of at most 64 MiB, no NUL byte, numbers by the command
// line's rule (no hexadecimal, inf or nan), a row that has its line end.
TEST(Reprise, FichiersDeDepartHostiles)
{
    const struct
    {
        const char* nom;
        std::string arguments;                                  // after --start
        void (*prepare)(const fs::path& dossier, const std::string& run); // makes the files from a.csv
        const char* raison;                                     // in the one line
    } cas[] = {
        {"a row cut short", "coupe.csv --resumable yes",
         [](const fs::path& d, const std::string& run) { ecrit(d / "coupe.csv", run.substr(0, run.size() - 3)); },
         "has no line end: it was cut short"},
        {"integrator=bogus", "h.csv",
         [](const fs::path& d, const std::string& run) { ecrit(d / "h.csv", avecReglage(run, "integrator=bogus")); },
         "integrator=bogus is not accepted (--integrator: "},
        {"step_s=0", "h.csv",
         [](const fs::path& d, const std::string& run) { ecrit(d / "h.csv", avecReglage(run, "step_s=0")); },
         "step_s=0 is not accepted (--step: a number from 0.000001 to 0.04)"},
        {"step_s=-0.001", "h.csv",
         [](const fs::path& d, const std::string& run) { ecrit(d / "h.csv", avecReglage(run, "step_s=-0.001")); },
         "step_s=-0.001 is not accepted"},
        {"step_s=nan", "h.csv",
         [](const fs::path& d, const std::string& run) { ecrit(d / "h.csv", avecReglage(run, "step_s=nan")); },
         "step_s=nan is not accepted"},
        {"threshold_rad_s=inf", "h.csv",
         [](const fs::path& d, const std::string& run) {
             ecrit(d / "h.csv", avecReglage(run, "threshold_rad_s=inf"));
         },
         "threshold_rad_s=inf is not accepted (--threshold: "},
        {"gravity_s-2=1e300", "h.csv",
         [](const fs::path& d, const std::string& run) { ecrit(d / "h.csv", avecReglage(run, "gravity_s-2=1e300")); },
         "gravity_s-2=1e300 is not accepted (--gravity: "},
        {"accelerations=sparse", "h.csv",
         [](const fs::path& d, const std::string& run) {
             ecrit(d / "h.csv", avecReglage(run, "accelerations=sparse"));
         },
         "accelerations=sparse is not accepted"},
        {"a time in hexadecimal", "a.csv@0x1", [](const fs::path&, const std::string&) {}, "cannot be read"},
        {"a row's number in hexadecimal", "h.csv",
         [](const fs::path& d, const std::string& run) {
             const std::size_t rangee = run.rfind('\n', run.size() - 2) + 1;
             ecrit(d / "h.csv", run.substr(0, rangee) + "0x0" + run.substr(run.find(',', rangee)));
         },
         "'0x0' in its row is not a number"},
        {"a NUL byte", "nul.txt",
         [](const fs::path& d, const std::string&) { ecrit(d / "nul.txt", std::string("10 20\0 30\n", 10)); },
         "line 1 holds a NUL byte: it is not a text file"},
        {"a FIFO without a writer", "fifo",
         [](const fs::path& d, const std::string&) { ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0); },
         "it is not a regular file"},
        {"an endless device", "/dev/zero", [](const fs::path&, const std::string&) {}, "it is not a regular file"},
        {"a folder", ".", [](const fs::path&, const std::string&) {}, "it is not a regular file"},
        {"20 GB of NULs, sparse", "creux",
         [](const fs::path& d, const std::string&) { fs::resize_file((ecrit(d / "creux", ""), d / "creux"), 20LL << 30); },
         "line 1 holds a NUL byte"},
        {"a line past 32 MiB", "longue.txt",
         [](const fs::path& d, const std::string&) { ecrit(d / "longue.txt", std::string((32 << 20) + 10, ' ')); },
         "line 1 is longer than 32 MiB"},
        {"a list past 64 MiB", "vide.txt",
         [](const fs::path& d, const std::string&) { ecrit(d / "vide.txt", std::string((64 << 20) + 10, '\n')); },
         "a plain list longer than 64 MiB"},
        {"a field with a terminal's escape", "esc.txt",
         [](const fs::path& d, const std::string&) { ecrit(d / "esc.txt", "10 \x1b[2Jab\n"); },
         "line 1: '\\x1b[2Jab' is not a number"},
        {"a name with a line end and an escape", "'l\x1b[31m\nx.txt'",
         [](const fs::path& d, const std::string&) { ecrit(d / "l\x1b[31m\nx.txt", "abc\n"); },
         "fil: --start: 'l\\x1b[31m\\nx.txt' is not accepted: line 1: 'abc' is not a number"},
        {"the CSV is the start file", "a.csv --csv a.csv", [](const fs::path&, const std::string&) {},
         "fil: --csv: 'a.csv' is the file that --start reads"},
        {"the CSV is a link to the start file", "a.csv --csv lien.csv",
         [](const fs::path& d, const std::string&) { fs::create_symlink("a.csv", d / "lien.csv"); },
         "fil: --csv: 'lien.csv' is the file that --start reads"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire d;
        const std::string run = runDeDepart(d.chemin);
        c.prepare(d.chemin, run);
        const bool sortieDonnee = c.arguments.find("--csv") != std::string::npos;
        const Execution e = lance(d.chemin, "--start " + c.arguments + (sortieDonnee ? "" : " --csv b.csv"));
        EXPECT_EQ(e.statut, 64) << e.erreurs;
        EXPECT_EQ(std::count(e.erreurs.begin(), e.erreurs.end(), '\n'), 1) << e.erreurs;
        EXPECT_NE(e.erreurs.find(c.raison), std::string::npos) << e.erreurs;
        EXPECT_EQ(e.erreurs.find('\x1b'), std::string::npos) << e.erreurs;
        EXPECT_FALSE(fs::exists(d.chemin / "b.csv"));
        EXPECT_EQ(litFichier(d.chemin / "a.csv"), run);
    }
}

// The longest chain, started from a plain list of 100000 angles (far beyond what a command line
// holds): fil's defaults for it, a step of 0.3 ms, and its rows.
TEST(Reprise, CentMilleMassesDepuisUneListe)
{
    DossierTemporaire d;
    {
        std::ofstream liste(d.chemin / "angles.txt");
        for (int i = 0; i < 100000; ++i)
            liste << (i % 7) * 0.01 << (i % 10 == 9 ? "\n" : " ");
    }
    const Execution e = lance(d.chemin, "--start angles.txt --csv run.csv --duration 0.003");
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(e.erreurs, "");
    const Tableau t = litCsv(d.chemin / "run.csv");
    EXPECT_EQ(t.entete.rfind("# masses=100000 integrator=rattle accelerations=linear step_s=3e-04 ", 0), 0u);
    EXPECT_EQ(t.colonnes.size(), 200005u);
    ASSERT_EQ(t.rangees.size(), 11u);
    EXPECT_EQ(t.rangees.back()[0], 10 * 0.0003);
}
} // namespace
