// The driver's state machine, run against the scripted display and solver: the calls it makes
// and their order, what each result of pause, gereEvenements and verifieEtTemporise leads to,
// the image counter, the failure dumps, the solver's settings and the exit status; and with
// several chains, a chain that stops stopping alone.

#include "Pilote.h"

#include "ChaineSousTest.h"
#include "Journal.h"          // scenario::enregistre
#include "UtilitesMatrices.h" // initResolveur, resoudSys, resoudSysTriDiag

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const std::string messageSolveur =
    "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
    "resolu.\nAttention, le systeme n'est plus utilisable.\n";
const std::vector<std::string> demarrage = {"initAffichage", "afficheFilAngles", "pause"};

using Noms = std::vector<std::string>;

Noms operator+(Noms a, const Noms& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Noms fois(const Noms& noms, long n)
{
    Noms resultat;
    for (long i = 0; i < n; ++i)
        resultat = resultat + noms;
    return resultat;
}

// Names of the calls after the start-up and the first start pause.
Noms apresDemarrage()
{
    const Noms tous = scenario::noms();
    EXPECT_GE(tous.size(), demarrage.size());
    if (tous.size() < demarrage.size())
        return {};
    EXPECT_EQ(Noms(tous.begin(), tous.begin() + 3), demarrage);
    return Noms(tous.begin() + 3, tous.end());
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

std::string repete(const std::string& texte, int n)
{
    std::string resultat;
    for (int i = 0; i < n; ++i)
        resultat += texte;
    return resultat;
}

// The dense solver's settings as its behaviour shows them: whether it takes a pivot of 0.99e-4
// and one of 1.01e-4 for zero (with the exponent 4 it refuses the first only, with the start
// value 8 neither), and what the tridiagonal solver writes into a sub-system it cannot solve.
struct ReglagesSolveur
{
    bool refuse099;
    bool refuse101;
    double remplissage;
};

bool operator==(const ReglagesSolveur& a, const ReglagesSolveur& b)
{
    return a.refuse099 == b.refuse099 && a.refuse101 == b.refuse101 && a.remplissage == b.remplissage;
}

std::ostream& operator<<(std::ostream& flux, const ReglagesSolveur& r)
{
    return flux << "{refuse 0.99e-4: " << r.refuse099 << ", refuse 1.01e-4: " << r.refuse101
                << ", remplissage: " << r.remplissage << "}";
}

ReglagesSolveur sondeSolveur()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    double inconnue = 0.0;
    double petit[2] = {0.99e-4, 1.0};
    double grand[2] = {1.01e-4, 1.0};
    ReglagesSolveur r{};
    r.refuse099 = resoudSys(1, petit, &inconnue) == -1;
    r.refuse101 = resoudSys(1, grand, &inconnue) == -1;
    LigneTriDiag nulles[2] = {{0.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 1.0}};
    const int profils[2] = {1, 3};
    double solution[2] = {-5.0, -5.0};
    EXPECT_EQ(resoudSysTriDiag(2, nulles, profils, solution), -1);
    r.remplissage = solution[0];
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return r;
}

// A chain's positions after each step when it runs alone, until it stops or `pas` steps are
// done: positions[k] after k steps (positions[0] at the start), the last one where it stopped;
// how it stopped (IssuePas::Fait: it did not) and at which step; what it wrote then, with the dump of
// a failure. The scripted solver's scripts apply.
struct Trajectoire
{
    std::vector<std::vector<double>> positions;
    IssuePas arret = IssuePas::Fait;
    long imageArret = 0;
    std::string erreurs;

    // The positions seen at frame f (the start being frame 0) of a driver stepping at every frame.
    const std::vector<double>& aLImage(long f) const
    {
        return positions[static_cast<std::size_t>(
            std::min<long>(f, static_cast<long>(positions.size()) - 1))];
    }

    IssuePas arretALImage(long f) const
    {
        return imageArret != 0 && f >= imageArret ? arret : IssuePas::Fait;
    }
};

Trajectoire seule(const ParametresChaine& parametres, long pas)
{
    Trajectoire t;
    Chaine chaine{};
    EXPECT_EQ(prepareChaine(&chaine, &parametres), 0);
    const auto retiens = [&t, &chaine] {
        t.positions.emplace_back(lisPositions(&chaine), lisPositions(&chaine) + nombreMasses(&chaine));
    };
    retiens();
    testing::internal::CaptureStderr();
    for (long image = 1; image <= pas && t.arret == IssuePas::Fait; ++image)
    {
        const IssuePas resultat = avancePas(&chaine, image);
        if (resultat == IssuePas::Echec)
            ecritEtatEchec(&chaine, image);
        retiens();
        if (resultat != IssuePas::Fait)
        {
            t.arret = resultat;
            t.imageArret = image;
        }
    }
    t.erreurs = testing::internal::GetCapturedStderr();
    libereChaine(&chaine);
    return t;
}

// What a dessineChaines callback was shown, frame by frame: how each chain stood and where.
struct ImageVue
{
    std::vector<IssuePas> arrets;
    std::vector<std::vector<double>> positions;
};
std::vector<ImageVue> imagesVues;
const Chaine* chainesVues = nullptr; // the driver's chains, as the callback was last given them

int retiensImage(const Chaine* chaines, const IssuePas* arrets, int nombre)
{
    scenario::enregistre("dessineChaines", {static_cast<double>(nombre)});
    chainesVues = chaines;
    ImageVue image;
    for (int k = 0; k < nombre; ++k)
    {
        image.arrets.push_back(arrets[k]);
        image.positions.emplace_back(lisPositions(&chaines[k]),
                                     lisPositions(&chaines[k]) + nombreMasses(&chaines[k]));
    }
    imagesVues.push_back(image);
    return 0;
}

// Runs the driver with stderr captured.
int lancePilote(const ParametresPilote& parametres, std::string* erreurs)
{
    imagesVues.clear();
    chainesVues = nullptr;
    testing::internal::CaptureStderr();
    const int statut = pilote(parametres);
    *erreurs = testing::internal::GetCapturedStderr();
    return statut;
}

// One program's chain under the driver, as the program runs it, with the scripted solver.
class Pilote : public testing::TestWithParam<Programme>
{
  protected:
    void SetUp() override
    {
        scenario::reinitialise();
    }

    void TearDown() override
    {
        scenario::reinitialise();
    }

    int lance(int (*dessineChaines)(const Chaine*, const IssuePas*, int) = nullptr)
    {
        const ParametresChaine chaine = chaineScriptee(GetParam());
        ParametresPilote parametres = piloteDuProgramme(GetParam(), &chaine);
        parametres.dessineChaines = dessineChaines;
        return lancePilote(parametres, &erreurs);
    }

    long appelsParPas() const // solves per step
    {
        return estQuatreEtapes(GetParam()) ? 4 : 1;
    }

    // Text the failed step writes before the driver's dump, and the start of the dump itself:
    // in the four-stage programs the step names the image (its first stage here), in the Euler
    // programs the driver does.
    std::string enteteEchec(long image) const
    {
        if (estQuatreEtapes(GetParam()))
            return messageSolveur + "Fonction approxRK4: image " + std::to_string(image) +
                   ", le 1er systeme n'est pas resolu.\n";
        return messageSolveur + "Systeme des accelerations non resolu a l'image " + std::to_string(image) +
               ":\n";
    }

    const int N = GetParam().masses;
    std::string erreurs; // what the run wrote on stderr
};
INSTANTIATE_TEST_SUITE_P(, Pilote, testing::ValuesIn(tousLesProgrammes), nomDuProgramme);

// Start-up opens a 500 x 500 window for N masses and a 200-pixel wire, sets the solver's zero
// test to 1e-4 (and the tridiagonal fill to 0), then draws the chain at rest and waits.
TEST_P(Pilote, DemarrageEtPauseDeDepart)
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
        scenario::reinitialise();
        initResolveur(8.0, 7.0);
        ASSERT_EQ(sondeSolveur(), (ReglagesSolveur{false, false, 7.0}));
        scenario::scriptePauses(c.pauses);
        EXPECT_EQ(lance(), c.statut);
        EXPECT_EQ(apresDemarrage(), c.suite);
        EXPECT_EQ(arguments("initAffichage", 0),
                  (std::vector<double>{500, 500, static_cast<double>(N), 200}));
        EXPECT_EQ(sondeSolveur(), (ReglagesSolveur{true, false, 0.0}));
        EXPECT_EQ(arguments("afficheFilAngles", 0), std::vector<double>(static_cast<std::size_t>(N), 0.0));
        EXPECT_EQ(scenario::appelsSolveur(), 0);
        EXPECT_EQ(erreurs, "");
    }
}

// A frame is drawn and the keyboard read only when the pacing says a frame is due, whatever
// the grade; every step announces 1 ms of simulated time and the program's slow-down factor.
TEST_P(Pilote, DessinEtClavierSeulementQuandUneImageEstDue)
{
    scenario::scriptePauses({0});
    scenario::scripteTemporisations({0, 0, 2, 0, 0, 0, 3, 0, 1});
    scenario::scripteEvenements({0, 0, 1});
    EXPECT_EQ(lance(), 0);
    const Noms v = {"verifieEtTemporise"};
    const Noms image = {"afficheFilAngles", "gereEvenements"};
    EXPECT_EQ(apresDemarrage(),
              v + v + v + image + v + v + v + v + image + v + v + image + Noms{"arretAffichage"});
    EXPECT_EQ(scenario::appelsSolveur(), 9 * appelsParPas());
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(arguments("verifieEtTemporise", i), (std::vector<double>{1.0, GetParam().ralenti})) << i;
    // The last frame shows the chain as nine steps leave it alone.
    const std::vector<double> dernier = arguments("afficheFilAngles", 3);
    scenario::reinitialise();
    EXPECT_EQ(dernier, seule(chaineScriptee(GetParam()), 9).positions.back());
    EXPECT_NE(dernier, std::vector<double>(static_cast<std::size_t>(N), 0.0));
    EXPECT_EQ(erreurs, "");
}

namespace
{
std::vector<bool> ecoutesScriptees; // clavierEntreImages's answers, in order; false once they run out
std::size_t ecoutesDemandees = 0;   // how many times the driver asked

bool ecouteScriptee()
{
    const bool reponse = ecoutesDemandees < ecoutesScriptees.size() && ecoutesScriptees[ecoutesDemandees];
    ++ecoutesDemandees;
    return reponse;
}
} // namespace

// fil's driver (clavierEntreImages set) is asked after every step for which no frame is due, and
// when it answers yes draws the chain as it stands and reads the keyboard as at a frame; a frame
// that is due is drawn and read without asking. A quit read between frames ends the program.
TEST_P(Pilote, ClavierEntreLesImagesQuandLeProgrammeLeDemande)
{
    scenario::scriptePauses({0});
    scenario::scripteTemporisations({0, 0, 2, 0, 0});
    scenario::scripteEvenements({0, 0, 1});
    ecoutesScriptees = {false, true, false, true}; // after steps 1, 2, 4 and 5
    ecoutesDemandees = 0;
    const ParametresChaine chaine = chaineScriptee(GetParam());
    ParametresPilote parametres = piloteDuProgramme(GetParam(), &chaine);
    parametres.clavierEntreImages = ecouteScriptee;
    EXPECT_EQ(lancePilote(parametres, &erreurs), 0);
    const Noms v = {"verifieEtTemporise"};
    const Noms image = {"afficheFilAngles", "gereEvenements"};
    EXPECT_EQ(apresDemarrage(), v + v + image + v + image + v + v + image + Noms{"arretAffichage"});
    EXPECT_EQ(ecoutesDemandees, 4u);
    // The picture drawn between frames is the chain after its second step.
    const std::vector<double> entre = arguments("afficheFilAngles", 1);
    scenario::reinitialise();
    EXPECT_EQ(entre, seule(chaineScriptee(GetParam()), 2).positions.back());
    EXPECT_EQ(erreurs, "");
}

class PiloteEuler : public Pilote
{
};
INSTANTIATE_TEST_SUITE_P(, PiloteEuler, testing::ValuesIn(programmesOu(estEuler)), nomDuProgramme);

TEST_P(PiloteEuler, ResoutLeSystemeDansLesAccelerations)
{
    scenario::scriptePauses({0});
    scenario::scripteEvenements({1});
    EXPECT_EQ(lance(retiensImage), 0);
    ASSERT_NE(chainesVues, nullptr);
    const scenario::DernierAppelSolveur appel = scenario::dernierAppelSolveur();
    EXPECT_EQ(appel.taille, N);
    EXPECT_EQ(appel.matrice, chainesVues[0].systeme);
    EXPECT_EQ(appel.inconnues, chainesVues[0].accelerations);
}

// What the keyboard read after a frame leads to: quit ends at once with status 0; reset goes
// through reinitAffichage back to a chain at rest and the start pause.
TEST_P(Pilote, ClavierPendantLAnimation)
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
        scenario::reinitialise();
        scenario::scriptePauses({0, 1});
        scenario::scripteEvenements({c.evenement});
        EXPECT_EQ(lance(), 0);
        EXPECT_EQ(apresDemarrage(),
                  Noms({"verifieEtTemporise", "afficheFilAngles", "gereEvenements"}) + c.suite);
        if (c.evenement == 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 2),
                      std::vector<double>(static_cast<std::size_t>(N), 0.0));
        }
    }
}

// The image counter starts at 1 after start-up and after every reset, and goes on through the
// frames (a pause opened with Enter comes back as a 0 from gereEvenements). The failed step
// names it.
TEST_P(Pilote, CompteurDImages)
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
        scenario::reinitialise();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements(c.evenements);
        scenario::faitEchouerSolveur(c.pasAvantEchec * appelsParPas() + 1);
        if (c.emballement != 0)
            scenario::faitEmballerSolveur((c.emballement - 1) * appelsParPas() + 1);
        EXPECT_EQ(lance(), 1);
        EXPECT_EQ(erreurs.rfind(enteteEchec(c.image), 0), 0u) << erreurs;
    }
}

// The dump of a failed step, byte for byte. With every acceleration -1000 rad/s^2 the two
// steps before the failure leave, for every rod, omega = -2 rad/s and
//   Euler:      theta = -1 rad/s x 1 ms = -1e-3 rad;
//   four-stage: theta = h/12 (5 (-1) + 8 (-2) + 5 (-2) - (-1) + ... ) = -23/12000 rad
//               (first step -5/12000, second -18/12000).
TEST_P(Pilote, ReleveDEchecOctetParOctet)
{
    scenario::scriptePauses({0, 1});
    scenario::scripteEvenements({0, 0});
    scenario::imposeAccelerations({-1000.0});
    scenario::faitEchouerSolveur(2 * appelsParPas() + 1);
    EXPECT_EQ(lance(), 1);
    const std::string attendu = estQuatreEtapes(GetParam())
                                    ? enteteEchec(3) + "   Positions:" + repete("   -1.916667e-03", N) +
                                          "\n   Vitesses:" + repete("   -2.000000e+00", N) + "\n"
                                    : enteteEchec(3) + "Positions:" + repete("   -1.000000e-03", N) +
                                          "\nVitesses:" + repete("   -2.000000e+00", N) + "\n";
    EXPECT_EQ(erreurs, attendu);
}

// After a failure the chain is redrawn red in the state that failed; only Delete goes on
// (through reinitAffichage to a new run), anything else ends with status 1.
TEST_P(Pilote, ApresUnEchec)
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
        scenario::reinitialise();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements({0});
        scenario::faitEchouerSolveur(appelsParPas() + 1);
        EXPECT_EQ(lance(), c.statut);
        const Noms premiereImage = {"verifieEtTemporise", "afficheFilAngles", "gereEvenements"};
        EXPECT_EQ(apresDemarrage(),
                  premiereImage + Noms({"filEnRouge", "afficheFilAngles", "pause"}) + c.suite);
        // The red frame shows the state at the start of the failed step, that of the first frame.
        EXPECT_EQ(arguments("afficheFilAngles", 2), arguments("afficheFilAngles", 1));
        if (c.pauses.size() > 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 3),
                      std::vector<double>(static_cast<std::size_t>(N), 0.0));
        }
        EXPECT_EQ(erreurs.rfind(enteteEchec(2), 0), 0u) << erreurs;
    }
}

// After a runaway the driver only pauses: no message, no red wire, no redraw. Delete goes on,
// anything else ends with status 0.
TEST_P(Pilote, ApresUnEmballement)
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
        scenario::reinitialise();
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements({0});
        scenario::faitEmballerSolveur(appelsParPas() + 1);
        EXPECT_EQ(lance(), 0);
        const Noms premiereImage = {"verifieEtTemporise", "afficheFilAngles", "gereEvenements"};
        EXPECT_EQ(apresDemarrage(), premiereImage + Noms{"pause"} + c.suite);
        if (c.pauses.size() > 2)
        {
            EXPECT_EQ(arguments("afficheFilAngles", 2),
                      std::vector<double>(static_cast<std::size_t>(N), 0.0));
        }
        EXPECT_EQ(erreurs, "");
    }
}

// Several chains side by side, with frames due at every step. Each chain's reference is its run
// alone, with the same scripts.
class PiloteDePlusieursChaines : public testing::Test
{
  protected:
    void SetUp() override
    {
        scenario::reinitialise();
    }

    void TearDown() override
    {
        scenario::reinitialise();
    }

    // Every frame shown so far against the chains' runs alone: frame f shows chain k as its
    // run alone after f steps, or where it stopped and as stopped.
    static void attendImages(const std::vector<Trajectoire>& seules, std::size_t images)
    {
        ASSERT_EQ(imagesVues.size(), images);
        for (std::size_t f = 0; f < images; ++f)
            for (std::size_t k = 0; k < seules.size(); ++k)
            {
                SCOPED_TRACE(testing::Message() << "image " << f << ", chain " << k);
                const long image = static_cast<long>(f);
                ASSERT_EQ(imagesVues[f].arrets.size(), seules.size());
                EXPECT_EQ(imagesVues[f].arrets[k], seules[k].arretALImage(image));
                const std::vector<double>& attendues = seules[k].aLImage(image);
                ASSERT_EQ(imagesVues[f].positions[k].size(), attendues.size());
                EXPECT_EQ(0, std::memcmp(imagesVues[f].positions[k].data(), attendues.data(),
                                         sizeof(double) * attendues.size()));
            }
    }
};

// The chains of three programs, of which the Euler one is given the scripted solver, failing at
// its 4th step, and the one-rod one a runaway threshold of 0.5 rad/s, passed within ten steps of
// a fall. Each stops alone at its step, its failure written without a red wire, and stays where
// it stopped; the ten-rod chain goes on as alone until the user quits.
TEST_F(PiloteDePlusieursChaines, UneChaineArreteeNArretePasLesAutres)
{
    ParametresChaine chaines[] = {chaineDuProgramme(programmes[0]), chaineScriptee(programmes[7]),
                                  chaineDuProgramme(programmes[3])};
    ASSERT_STREQ(programmes[7].nom, "fil_euler_2");
    ASSERT_STREQ(programmes[3].nom, "fil_rk4_1");
    chaines[2].seuilVitesse = 0.5;
    constexpr long images = 13;
    constexpr long imageEnEchec = 4;

    std::vector<Trajectoire> seules;
    for (const ParametresChaine& chaine : chaines)
    {
        scenario::reinitialise();
        scenario::faitEchouerSolveur(imageEnEchec);
        seules.push_back(seule(chaine, images));
    }
    ASSERT_EQ(seules[0].arret, IssuePas::Fait);
    ASSERT_EQ(seules[1].arret, IssuePas::Echec);
    ASSERT_EQ(seules[1].imageArret, imageEnEchec);
    ASSERT_EQ(seules[2].arret, IssuePas::Emballement);
    ASSERT_GT(seules[2].imageArret, imageEnEchec);
    ASSERT_LT(seules[2].imageArret, images);

    scenario::reinitialise();
    scenario::faitEchouerSolveur(imageEnEchec);
    scenario::scriptePauses({0});
    scenario::scripteEvenements(std::vector<int>(images - 1, 0)); // then 1: quit
    std::string erreurs;
    EXPECT_EQ(lancePilote(ParametresPilote{chaines, 3, 1.0, nullptr, retiensImage}, &erreurs), 0);
    EXPECT_EQ(scenario::noms(), Noms({"initAffichage", "dessineChaines", "pause"}) +
                                    fois({"verifieEtTemporise", "dessineChaines", "gereEvenements"}, images) +
                                    Noms{"arretAffichage"});
    EXPECT_EQ(arguments("initAffichage", 0), (std::vector<double>{500, 500, 10, 200}));
    EXPECT_EQ(arguments("dessineChaines", 0), std::vector<double>{3});
    attendImages(seules, images + 1);
    EXPECT_EQ(erreurs, seules[1].erreurs);
    EXPECT_EQ(erreurs.rfind(messageSolveur + "Systeme des accelerations non resolu a l'image 4:\n", 0), 0u)
        << erreurs;
}

// Once every chain has stopped the run waits as after the stop of one chain, a failure among
// them counting as a failure (status 1 unless Delete starts them all again), but with no red
// wire and no second dump: the last frame shows every chain stopped.
TEST_F(PiloteDePlusieursChaines, QuandToutesSontArretees)
{
    ParametresChaine euler2 = chaineScriptee(programmes[7]);
    ParametresChaine rk4Un = chaineDuProgramme(programmes[3]);
    ParametresChaine euler1 = chaineDuProgramme(programmes[6]);
    ASSERT_STREQ(programmes[6].nom, "fil_euler_1");
    rk4Un.seuilVitesse = 0.5;
    euler1.seuilVitesse = 0.3;
    struct Cas
    {
        const char* nom;
        ParametresChaine chaines[2];
        long echec;              // the scripted solver's call that fails; 0: none
        std::vector<int> pauses; // the start pause, the pause after the last stop, ...
        Noms suite;              // after the pause that follows the last stop
        int statut;
    };
    const Cas cas[] = {
        {"un echec parmi elles, Echap", {euler2, rk4Un}, 3, {0, 1}, {"arretAffichage"}, 1},
        {"un echec parmi elles, Suppr puis Echap",
         {euler2, rk4Un},
         3,
         {0, 2, 1},
         {"reinitAffichage", "dessineChaines", "pause", "arretAffichage"},
         0},
        {"des emballements seulement, Echap", {rk4Un, euler1}, 0, {0, 1}, {"arretAffichage"}, 0},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        std::vector<Trajectoire> seules;
        long derniere = 0; // the step at which the last chain stops
        for (const ParametresChaine& chaine : c.chaines)
        {
            scenario::reinitialise();
            scenario::faitEchouerSolveur(c.echec);
            seules.push_back(seule(chaine, 50));
            ASSERT_NE(seules.back().arret, IssuePas::Fait);
            derniere = std::max(derniere, seules.back().imageArret);
        }
        ASSERT_NE(seules[0].imageArret, seules[1].imageArret) << "the chains should stop at different steps";

        scenario::reinitialise();
        scenario::faitEchouerSolveur(c.echec);
        scenario::scriptePauses(c.pauses);
        scenario::scripteEvenements(std::vector<int>(50, 0));
        std::string erreurs;
        EXPECT_EQ(lancePilote(ParametresPilote{c.chaines, 2, 1.0, nullptr, retiensImage}, &erreurs),
                  c.statut);
        EXPECT_EQ(scenario::noms(),
                  Noms({"initAffichage", "dessineChaines", "pause"}) +
                      fois({"verifieEtTemporise", "dessineChaines", "gereEvenements"}, derniere - 1) +
                      Noms({"dessineChaines", "pause"}) + c.suite);
        if (c.suite.size() > 1) // Delete: every chain back at its start, going on
        {
            ASSERT_FALSE(imagesVues.empty());
            const ImageVue recommence = imagesVues.back();
            imagesVues.pop_back();
            for (std::size_t k = 0; k < seules.size(); ++k)
            {
                EXPECT_EQ(recommence.arrets[k], IssuePas::Fait) << k;
                EXPECT_EQ(recommence.positions[k], seules[k].positions[0]) << k;
            }
        }
        attendImages(seules, static_cast<std::size_t>(derniere) + 1);
        EXPECT_EQ(erreurs, seules[0].erreurs + seules[1].erreurs);
    }
}
} // namespace
