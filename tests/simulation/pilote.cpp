// The driver's state machine, run against the scripted display and solver: the calls it makes
// and their order, what each result of pause, gereEvenements and verifieEtTemporise leads to,
// the image counter, the failure dumps and the exit status.

#include "ModuleSousTest.h"
#include "ProgrammeAttendu.h"
#include "Scenario.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr attendu::Programme programme = attendu::parametresCompiles();
static_assert(programme.masses == N, "no program with these parameters");
constexpr long appelsParPas = FIL_RK4 ? 4 : 1; // solves per step
const std::string messageSolveur =
    "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
    "resolu.\nAttention, le systeme n'est plus utilisable.\n";
const std::vector<std::string> demarrage = {"initAffichage", "initResolveur", "afficheFilAngles", "pause"};

using Noms = std::vector<std::string>;

Noms operator+(Noms a, const Noms& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Names of the calls after the start-up and the first start pause.
Noms apresDemarrage()
{
    const Noms tous = scenario::noms();
    EXPECT_GE(tous.size(), demarrage.size());
    if (tous.size() < demarrage.size())
        return {};
    EXPECT_EQ(Noms(tous.begin(), tous.begin() + 4), demarrage);
    return Noms(tous.begin() + 4, tous.end());
}

// The state of a freshly started program: the four-stage step remembers no velocity yet (a
// completed step from rest remembers zeros). The angles are left away from rest, so that a
// drawing of the rest state proves that the driver reset the chain.
void demarre()
{
    oublieAnciennesVitesses();
    for (int i = 0; i < N; ++i)
        positions[i] = 0.25 + i;
}

// Arguments of the index-th call named `nom` in the journal (0 for the first).
std::vector<double> arguments(const std::string& nom, std::size_t rang)
{
    for (const scenario::Appel& appel : scenario::journal())
        if (appel.nom == nom && rang-- == 0)
            return appel.arguments;
    ADD_FAILURE() << "no call " << nom;
    return {};
}

std::string repete(const std::string& texte, int fois)
{
    std::string resultat;
    for (int i = 0; i < fois; ++i)
        resultat += texte;
    return resultat;
}

// Text the failed step writes before the driver's dump, and the start of the dump itself:
// in the four-stage programs the step names the image (its first stage here), in the Euler
// programs the driver does.
std::string enteteEchec(long image)
{
#if FIL_RK4
    return messageSolveur + "Fonction approxRK4: image " + std::to_string(image) +
           ", le 1er systeme n'est pas resolu.\n";
#else
    return messageSolveur + "Systeme des accelerations non resolu a l'image " + std::to_string(image) + ":\n";
#endif
}

class Pilote : public testing::Test
{
  protected:
    void SetUp() override
    {
        demarre();
    }

    // Runs the program with stderr captured.
    int lance()
    {
        testing::internal::CaptureStderr();
        const int statut = SDL_main(0, nullptr);
        erreurs = testing::internal::GetCapturedStderr();
        return statut;
    }

    std::string erreurs; // what the run wrote on stderr
};

// Start-up opens a 500 x 500 window for N masses and a 200-pixel wire, sets the solver's
// tolerance, then draws the chain at rest and waits.
TEST_F(Pilote, DemarrageEtPauseDeDepart)
{
    struct Cas
    {
        const char* nom;
        std::vector<int> pauses;
        Noms suite; // calls after the start-up and the first pause
        int statut;
    };
    const Cas cas[] = {
        {"Echap", {1}, {"arretAffichage"}, 0},
        {"Suppr attend encore", {2, 2, 1}, {"pause", "pause", "arretAffichage"}, 0},
        {"affichage non ouvert", {-1}, {"arretAffichage"}, 2},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::scriptePauses(c.pauses);
        EXPECT_EQ(lance(), c.statut);
        EXPECT_EQ(apresDemarrage(), c.suite);
        EXPECT_EQ(arguments("initAffichage", 0), (std::vector<double>{500, 500, N, 200}));
        EXPECT_EQ(arguments("initResolveur", 0), (std::vector<double>{4.0, 0.0}));
        EXPECT_EQ(arguments("afficheFilAngles", 0), std::vector<double>(N, 0.0));
        EXPECT_EQ(scenario::appelsSolveur(), 0);
        EXPECT_EQ(erreurs, "");
    }
}

// A frame is drawn and the keyboard read only when the pacing says a frame is due, whatever
// the grade; every step announces 1 ms of simulated time and the program's slow-down factor.
TEST_F(Pilote, DessinEtClavierSeulementQuandUneImageEstDue)
{
    scenario::scriptePauses({0});
    scenario::scripteTemporisations({0, 0, 2, 0, 0, 0, 3, 0, 1});
    scenario::scripteEvenements({0, 0, 1});
    EXPECT_EQ(lance(), 0);
    const Noms v = {"verifieEtTemporise"};
    const Noms image = {"afficheFilAngles", "gereEvenements"};
    EXPECT_EQ(apresDemarrage(),
              v + v + v + image + v + v + v + v + image + v + v + image + Noms{"arretAffichage"});
    EXPECT_EQ(scenario::appelsSolveur(), 9 * appelsParPas);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(arguments("verifieEtTemporise", i), (std::vector<double>{1.0, programme.ralenti})) << i;
    // The last frame shows the chain as the last step left it.
    const std::vector<double> dernier = arguments("afficheFilAngles", 3);
    ASSERT_EQ(dernier.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(0, std::memcmp(dernier.data(), positions, octetsEtat));
    EXPECT_NE(dernier, std::vector<double>(N, 0.0));
    EXPECT_EQ(erreurs, "");
}

#if !FIL_RK4
TEST_F(Pilote, EulerResoutLeSystemeDansLesAccelerations)
{
    scenario::scriptePauses({0});
    scenario::scripteEvenements({1});
    EXPECT_EQ(lance(), 0);
    const scenario::DernierAppelSolveur appel = scenario::dernierAppelSolveur();
    EXPECT_EQ(appel.taille, N);
    EXPECT_EQ(appel.matrice, systeme);
    EXPECT_EQ(appel.inconnues, accelerations);
}
#endif

// What the keyboard read after a frame leads to: quit ends at once with status 0; reset goes
// through reinitAffichage back to a chain at rest and the start pause.
TEST_F(Pilote, ClavierPendantLAnimation)
{
    struct Cas
    {
        const char* nom;
        int evenement;
        Noms suite; // after the first frame
    };
    const Cas cas[] = {
        {"Echap", 1, {"arretAffichage"}},
        {"Suppr", 2, {"reinitAffichage", "afficheFilAngles", "pause", "arretAffichage"}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::scriptePauses({0, 1});
        scenario::scripteEvenements({c.evenement});
        EXPECT_EQ(lance(), 0);
        EXPECT_EQ(apresDemarrage(),
                  Noms({"verifieEtTemporise", "afficheFilAngles", "gereEvenements"}) + c.suite);
        if (c.evenement == 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 2), std::vector<double>(N, 0.0));
        }
    }
}

// The image counter starts at 1 after start-up and after every reset, and goes on through the
// frames (a pause opened with Enter comes back as a 0 from gereEvenements). The failed step
// names it.
TEST_F(Pilote, CompteurDImages)
{
    struct Cas
    {
        const char* nom;
        std::vector<int> pauses;
        std::vector<int> evenements; // one per step: a frame is due at every step
        long pasAvantEchec;          // steps completed before the failing one, all runs counted
        long emballement;            // step (all runs counted) that runs away; 0: none
        long image;                  // image number of the failing step
    };
    const Cas cas[] = {
        {"premier pas", {0, 1}, {}, 0, 0, 1},
        {"apres des images et des pauses", {0, 1}, {0, 0, 0, 0}, 4, 0, 5},
        {"apres Suppr pendant l'animation", {0, 0, 1}, {0, 0, 2, 0}, 4, 0, 2},
        {"apres Suppr a la pause de depart", {2, 2, 0, 1}, {0}, 1, 0, 2},
        {"apres Suppr sur un emballement", {0, 2, 0, 1}, {0, 0, 0, 0}, 4, 2, 3},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements(c.evenements);
        scenario::faitEchouerSolveur(c.pasAvantEchec * appelsParPas + 1);
        if (c.emballement != 0)
            scenario::faitEmballerSolveur((c.emballement - 1) * appelsParPas + 1);
        EXPECT_EQ(lance(), 1);
        EXPECT_EQ(erreurs.rfind(enteteEchec(c.image), 0), 0u) << erreurs;
    }
}

// The dump of a failed step, byte for byte. With every acceleration -1000 rad/s^2 the two
// steps before the failure leave, for every rod, omega = -2 rad/s and
//   Euler:      theta = -1 rad/s x 1 ms = -1e-3 rad;
//   four-stage: theta = h/12 (5 (-1) + 8 (-2) + 5 (-2) - (-1) + ... ) = -23/12000 rad
//               (first step -5/12000, second -18/12000).
TEST_F(Pilote, ReleveDEchecOctetParOctet)
{
    scenario::scriptePauses({0, 1});
    scenario::scripteEvenements({0, 0});
    scenario::imposeAccelerations({-1000.0});
    scenario::faitEchouerSolveur(2 * appelsParPas + 1);
    EXPECT_EQ(lance(), 1);
#if FIL_RK4
    const std::string attendu = enteteEchec(3) + "   Positions:" + repete("   -1.916667e-03", N) +
                                "\n   Vitesses:" + repete("   -2.000000e+00", N) + "\n";
#else
    const std::string attendu = enteteEchec(3) + "Positions:" + repete("   -1.000000e-03", N) +
                                "\nVitesses:" + repete("   -2.000000e+00", N) + "\n";
#endif
    EXPECT_EQ(erreurs, attendu);
}

// After a failure the chain is redrawn red in the state that failed; only Delete goes on
// (through reinitAffichage to a new run), anything else ends with status 1.
TEST_F(Pilote, ApresUnEchec)
{
    struct Cas
    {
        const char* nom;
        std::vector<int> pauses; // the start pause, the failure's pause, ...
        Noms suite;              // after the failure's pause
        int statut;
    };
    const Cas cas[] = {
        {"Entree", {0, 0}, {"arretAffichage"}, 1},
        {"Echap", {0, 1}, {"arretAffichage"}, 1},
        {"affichage ferme", {0, -1}, {"arretAffichage"}, 1},
        {"Suppr puis Echap",
         {0, 2, 1},
         {"reinitAffichage", "afficheFilAngles", "pause", "arretAffichage"},
         0},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements({0});
        scenario::faitEchouerSolveur(appelsParPas + 1);
        EXPECT_EQ(lance(), c.statut);
        const Noms premiereImage = {"verifieEtTemporise", "afficheFilAngles", "gereEvenements"};
        EXPECT_EQ(apresDemarrage(),
                  premiereImage + Noms({"filEnRouge", "afficheFilAngles", "pause"}) + c.suite);
        // The red frame shows the state at the start of the failed step, that of the first frame.
        EXPECT_EQ(arguments("afficheFilAngles", 2), arguments("afficheFilAngles", 1));
        if (c.pauses.size() > 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 3), std::vector<double>(N, 0.0));
        }
        EXPECT_EQ(erreurs.rfind(enteteEchec(2), 0), 0u) << erreurs;
    }
}

// After a runaway the driver only pauses: no message, no red wire, no redraw. Delete goes on,
// anything else ends with status 0.
TEST_F(Pilote, ApresUnEmballement)
{
    struct Cas
    {
        const char* nom;
        std::vector<int> pauses;
        Noms suite; // after the runaway's pause
    };
    const Cas cas[] = {
        {"Entree", {0, 0}, {"arretAffichage"}},
        {"Echap", {0, 1}, {"arretAffichage"}},
        {"affichage ferme", {0, -1}, {"arretAffichage"}},
        {"Suppr puis Echap", {0, 2, 1}, {"reinitAffichage", "afficheFilAngles", "pause", "arretAffichage"}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements({0});
        scenario::faitEmballerSolveur(appelsParPas + 1);
        EXPECT_EQ(lance(), 0);
        const Noms premiereImage = {"verifieEtTemporise", "afficheFilAngles", "gereEvenements"};
        EXPECT_EQ(apresDemarrage(), premiereImage + Noms{"pause"} + c.suite);
        if (c.pauses.size() > 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 2), std::vector<double>(N, 0.0));
        }
        EXPECT_EQ(erreurs, "");
    }
}
} // namespace
