// fil's measures of chaos without a window (--lyapunov, --section), run as a user runs it: the
// run's CSV keeps its bytes with them, the final exponents on the error stream are the estimates
// file's last row, a section's rows sit on the section, and the mixes that make no sense are
// refused with one line and status 64.

#include "Fichiers.h" // DossierTemporaire, litFichier, litRangees, lanceDans

#include <cmath>
#include <cstdlib> // std::strtod
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// fil in the folder with these arguments, its status and its error stream.
int lanceFil(const fs::path& dossier, const std::string& arguments, std::string* erreurs)
{
    return lanceDans(FIL_EXECUTABLE, dossier, arguments, erreurs);
}

// The numbers after the colon of the final line "fil: Lyapunov exponents (1/s) over T s: l1 l2 ...".
std::vector<double> exposantsFinaux(const std::string& erreurs)
{
    std::vector<double> l;
    const std::size_t debut = erreurs.find("s:", erreurs.find("Lyapunov"));
    const char* p = erreurs.c_str() + debut + 2;
    for (char* fin = nullptr;; p = fin)
    {
        const double v = std::strtod(p, &fin);
        if (fin == p)
            return l;
        l.push_back(v);
    }
}

TEST(Chaos, LeCsvGardeSesOctetsEtLesMesuresSAccordent)
{
    DossierTemporaire d;
    std::string e;
    const std::string run = "--masses 2 --angles 170,200 --integrator rattle --duration 20 --every 100 --csv ";
    ASSERT_EQ(lanceFil(d.chemin, run + "a.csv", &e), 0) << e;
    ASSERT_EQ(lanceFil(d.chemin,
                       run + "b.csv --lyapunov 4 --lyapunov-every 5 --lyapunov-csv l.csv --section 1,0,increasing "
                             "--section-csv s.csv",
                       &e),
              0)
        << e;
    EXPECT_EQ(litFichier(d.chemin / "a.csv"), litFichier(d.chemin / "b.csv"));
    const std::vector<double> finaux = exposantsFinaux(e);
    const std::vector<std::vector<double>> l = litRangees(d.chemin / "l.csv");
    ASSERT_EQ(finaux.size(), 4u);
    ASSERT_EQ(l.size(), 20000u / 5u);
    EXPECT_DOUBLE_EQ(l.back()[0], 20.0);
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_NEAR(l.back()[j + 1], finaux[j], 1e-5 * std::fabs(finaux[j])) << j;
    EXPECT_GT(finaux[0], 1.0); // released near upright: chaotic
    // Rod 1 at 0 degrees from the downward vertical, -pi/2 from the horizontal, increasing.
    const std::vector<std::vector<double>> s = litRangees(d.chemin / "s.csv");
    ASSERT_GE(s.size(), 3u);
    for (const std::vector<double>& r : s)
    {
        EXPECT_NEAR(std::remainder(r[1] + M_PI / 2, 2 * M_PI), 0.0, 1e-12);
        EXPECT_GT(r[3], 0.0);
    }
}

TEST(Chaos, RefusEtStatut64)
{
    DossierTemporaire d;
    const struct
    {
        const char* arguments;
        const char* message;
    } cas[] = {
        {"--lyapunov 1 --lyapunov-csv l.csv", "fil: --lyapunov-csv and --section: only with --csv.\n"},
        {"--lyapunov 1 --video x.mkv", "fil: --lyapunov and --section: not with --video.\n"},
        {"--masses 2 --lyapunov 5 --csv x.csv", "fil: --lyapunov: at most 2 N exponents, and only the largest (1) "
                                                "above 20 masses.\n"},
        {"--masses 21 --lyapunov 2 --csv x.csv", "fil: --lyapunov: at most 2 N exponents, and only the largest (1) "
                                                 "above 20 masses.\n"},
        {"--lyapunov-every 3 --csv x.csv", "fil: --lyapunov-every and --lyapunov-csv: only with --lyapunov.\n"},
        {"--section 1,0,both --csv x.csv", "fil: --section and --section-csv: only together.\n"},
        {"--masses 2 --section 3,0,both --section-csv s.csv --csv x.csv",
         "fil: --section: the rod is not one of the chain's.\n"},
        {"--masses 2 --spread 2,1 --lyapunov 1 --csv x.csv",
         "fil: --lyapunov and --section: only for one chain, without --compare or --spread.\n"},
        {"--section 1,0,up --section-csv s.csv --csv x.csv",
         "fil: --section: '1,0,up' is not accepted; accepted: an integer from 1 to N, a number from -360 to 360 "
         "and increasing, decreasing or both, separated by commas.\n"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.arguments);
        std::string e;
        EXPECT_EQ(lanceFil(d.chemin, c.arguments, &e), 64);
        EXPECT_EQ(e, c.message);
        EXPECT_FALSE(fs::exists(d.chemin / "x.csv"));
    }
}
} // namespace
