// fil's real pendulums without a window, run as a user runs it: the options at their defaults give
// the unit chain's bytes; a run's first line and its balance columns come back through --start bit
// for bit; a refused line gets its one line and status 64; and a damped chain comes to rest while
// E + D - W holds.

#include "Fichiers.h" // DossierTemporaire, litFichier, litRangees, lanceDans

#include <cmath>
#include <cstring> // std::memcmp
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// fil in the folder with these arguments, its status and its error stream.
int lance(const fs::path& dossier, const std::string& arguments, std::string* erreurs)
{
    return lanceDans(FIL_EXECUTABLE, dossier, arguments, erreurs);
}

// The CSV's lines.
std::vector<std::string> lignes(const fs::path& chemin)
{
    std::stringstream texte(litFichier(chemin));
    std::vector<std::string> l;
    for (std::string ligne; std::getline(texte, ligne);)
        l.push_back(ligne);
    return l;
}

// The value of `cle` in a first line ("" when absent).
std::string reglage(const std::string& premiere, const std::string& cle)
{
    const std::size_t debut = premiere.find(" " + cle + "=");
    if (debut == std::string::npos)
        return "";
    const std::size_t valeur = debut + cle.size() + 2;
    return premiere.substr(valeur, premiere.find(' ', valeur) - valeur);
}

int colonne(const std::string& noms, const std::string& nom)
{
    std::stringstream s(noms);
    int k = 0;
    for (std::string n; std::getline(s, n, ','); ++k)
        if (n == nom)
            return k;
    return -1;
}

bool memesBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each real option at its default leaves the chain the unit one: the same bytes as without it.
TEST(PendulesReels, AuxDefautsLaChaineUnite)
{
    DossierTemporaire d;
    std::string e;
    const std::string run = "--masses 3 --angles 80,100,120 --duration 0.2 --every 20 --csv ";
    ASSERT_EQ(lance(d.chemin, run + "a.csv", &e), 0) << e;
    ASSERT_EQ(lance(d.chemin,
                    run + "b.csv --lengths 1 --mass-values 1,1,1 --joint-friction 0 --air-drag 0,0,0 "
                          "--drive-omega 0 --drive-phase 0",
                    &e),
              0)
        << e;
    EXPECT_EQ(litFichier(d.chemin / "a.csv"), litFichier(d.chemin / "b.csv"));
}

// A run of a real pendulum with everything set, continued by --start from its last row: the first
// line keeps every setting as written, the columns are the same (D and W after the energies), and
// the continued run's first row is the file's last, bit for bit, D and W included (the relative
// change alone counts from the continued run's start).
TEST(PendulesReels, LaReprisePrendReglagesEtBilan)
{
    DossierTemporaire d;
    std::string e;
    const std::string reels = "--masses 2 --lengths 1,0.5 --mass-values 1,3 --joint-friction 0.02 --air-drag 0.01,0 "
                              "--drive-x 0.02 --drive-y 0.01 --drive-omega 20 --drive-phase 10,-30 --gravity 9.81";
    ASSERT_EQ(lance(d.chemin, reels + " --integrator rk4 --angles 60,120 --duration 0.5 --every 50 --csv a.csv", &e),
              0)
        << e;
    ASSERT_EQ(lance(d.chemin, "--start a.csv --duration 0.1 --every 50 --csv b.csv", &e), 0) << e;
    const std::vector<std::string> a = lignes(d.chemin / "a.csv");
    const std::vector<std::string> b = lignes(d.chemin / "b.csv");
    ASSERT_GE(a.size(), 3u);
    ASSERT_GE(b.size(), 3u);
    const struct
    {
        const char* cle;
        const char* valeur;
    } attendus[] = {{"gravity_s-2", "9.81"},          {"lengths_m", "1,0.5"},       {"mass_values_kg", "1,3"},
                    {"joint_friction_N_m_s", "0.02,0.02"}, {"air_drag_kg_s", "0.01,0"},  {"drive_x_m", "0.02"},
                    {"drive_y_m", "0.01"},            {"drive_omega_rad_s", "20"}, {"drive_phase_deg", "10,-30"}};
    for (const auto& c : attendus)
    {
        SCOPED_TRACE(c.cle);
        EXPECT_EQ(reglage(a[0], c.cle), c.valeur);
        EXPECT_EQ(reglage(b[0], c.cle), c.valeur);
    }
    EXPECT_EQ(a[1], b[1]);
    const int dissipee = colonne(a[1], "dissipated");
    const int travail = colonne(a[1], "drive_work");
    const int ecart = colonne(a[1], "relative_change");
    ASSERT_EQ(dissipee, ecart + 1);
    ASSERT_EQ(travail, ecart + 2);
    const std::vector<std::vector<double>> rangeesA = litRangees(d.chemin / "a.csv");
    const std::vector<std::vector<double>> rangeesB = litRangees(d.chemin / "b.csv");
    const std::vector<double>& fin = rangeesA.back();
    const std::vector<double>& depart = rangeesB.front();
    ASSERT_EQ(fin.size(), depart.size());
    for (std::size_t k = 0; k < fin.size(); ++k)
    {
        EXPECT_TRUE(static_cast<int>(k) == ecart || memesBits(fin[k], depart[k]))
            << a[1] << " column " << k << ": " << fin[k] << " " << depart[k];
    }
    EXPECT_GT(fin[static_cast<std::size_t>(dissipee)], 0.0);
    EXPECT_NE(fin[static_cast<std::size_t>(travail)], 0.0);
}

// The real program on a refused line: its one line and status 64, nothing written.
TEST(PendulesReels, RefusEtStatut64)
{
    DossierTemporaire d;
    const struct
    {
        const char* arguments;
        const char* message;
    } cas[] = {
        {"--drive-y 0.1 --csv x.csv", "fil: --drive-y: a drive needs --drive-omega above 0.\n"},
        {"--masses 2 --lengths 1,0 --csv x.csv", "fil: --lengths: '1,0' is not accepted; accepted: one number or a "
                                                 "list of N numbers separated by commas, each from 0.000001 to "
                                                 "1000000.\n"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.arguments);
        std::string e;
        EXPECT_EQ(lance(d.chemin, c.arguments, &e), 64);
        EXPECT_EQ(e, c.message);
        EXPECT_FALSE(fs::exists(d.chemin / "x.csv"));
    }
}

// A triple pendulum with friction in its joints and drag on its masses, released from the
// horizontal: after 40 s it hangs at rest (every angle -pi/2, turns aside, every velocity near 0), and
// E + D - W (W = 0 without a drive) stays at its start within the integrator's error all along,
// while D grows to the potential energy given up.
TEST(PendulesReels, UneChaineAmortieSArreteEtLeBilanTient)
{
    DossierTemporaire d;
    std::string e;
    ASSERT_EQ(lance(d.chemin,
                    "--masses 3 --lengths 1,0.8,0.6 --mass-values 1,2,1 --joint-friction 1 --air-drag 1 "
                    "--gravity 9.81 --integrator rk4 --duration 40 --every 100 --csv a.csv",
                    &e),
              0)
        << e;
    const std::vector<std::string> l = lignes(d.chemin / "a.csv");
    const std::vector<std::vector<double>> rangees = litRangees(d.chemin / "a.csv");
    const std::size_t totale = static_cast<std::size_t>(colonne(l[1], "total"));
    const std::size_t dissipee = static_cast<std::size_t>(colonne(l[1], "dissipated"));
    const std::size_t travail = static_cast<std::size_t>(colonne(l[1], "drive_work"));
    const double depart = rangees.front()[totale];
    // The energy given up from the horizontal to hanging: g sum_k m_k (l_1 + ... + l_k).
    const double cede = 9.81 * (1 * 1.0 + 2 * 1.8 + 1 * 2.4);
    for (const std::vector<double>& r : rangees)
        EXPECT_NEAR(r[totale] + r[dissipee] - r[travail], depart, 1e-6 * cede) << "t = " << r[0];
    const std::vector<double>& fin = rangees.back();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(std::remainder(fin[1 + static_cast<std::size_t>(i)] + M_PI / 2, 2 * M_PI), 0.0, 1e-3) << "rod " << i;
        EXPECT_NEAR(fin[4 + static_cast<std::size_t>(i)], 0.0, 1e-3) << "rod " << i;
    }
    EXPECT_NEAR(fin[dissipee], cede, 1e-3 * cede);
}
} // namespace
