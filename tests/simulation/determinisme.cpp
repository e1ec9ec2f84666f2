// The trajectory of each program from the horizontal start and its failure dump, against the
// pinned table (TableDeterminisme.h); and chains that share a process without sharing anything:
// stepped in turn, or one with a failing solver, each computes what it computes alone.

#include "ChaineSousTest.h"
#include "MesureDeterminisme.h"
#include "ReferenceProgrammes.h"
#include "TableDeterminisme.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const determinisme::Ligne* ligneDeLaTable(const char* nom)
{
    for (const determinisme::Ligne& ligne : determinisme::lignes)
        if (std::strcmp(ligne.programme, nom) == 0)
            return &ligne;
    return nullptr;
}

class Determinisme : public testing::TestWithParam<Programme>
{
};
INSTANTIATE_TEST_SUITE_P(, Determinisme, testing::ValuesIn(tousLesProgrammes), nomDuProgramme);

// Each program's chain, stepped by the library, passes through the very states of the programs'
// documented algorithm computed here on the same C library (ReferenceProgrammes.h); its failure
// dump is the table's, word for word.
TEST_P(Determinisme, CommeLaReferenceEtLaTable)
{
    const Programme& programme = GetParam();
    const Mesure m = mesure(chaineDuProgramme(programme));
    const reference::Trajectoire attendue = reference::trajectoire(programme);
    EXPECT_EQ(m.empreinte1000, attendue.empreinte1000);
    EXPECT_EQ(m.dernierPas, attendue.dernierPas);
    EXPECT_EQ(m.empreinteFin, attendue.empreinteFin);
    const determinisme::Ligne* ligne = ligneDeLaTable(programme.nom);
    ASSERT_NE(ligne, nullptr) << "no row; the measured one is:\n    {\"" << programme.nom << "\",\n     "
                              << enLitteral(m.releve) << "},";
    EXPECT_EQ(m.releve, ligne->releve);
}

// A chain's state, kept to compare bit for bit (a NaN equals itself).
struct Etat
{
    std::vector<double> positions;
    std::vector<double> vitesses;
    double temps;
};

Etat etatDe(const Chaine* chaine)
{
    const int n = nombreMasses(chaine);
    return Etat{std::vector<double>(lisPositions(chaine), lisPositions(chaine) + n),
                std::vector<double>(lisVitesses(chaine), lisVitesses(chaine) + n), tempsSimule(chaine)};
}

void attendEtat(const Chaine* chaine, const Etat& attendu)
{
    const std::size_t octets = sizeof(double) * attendu.positions.size();
    ASSERT_EQ(nombreMasses(chaine), static_cast<int>(attendu.positions.size()));
    EXPECT_EQ(0, std::memcmp(lisPositions(chaine), attendu.positions.data(), octets)) << "positions";
    EXPECT_EQ(0, std::memcmp(lisVitesses(chaine), attendu.vitesses.data(), octets)) << "vitesses";
    EXPECT_EQ(tempsSimule(chaine), attendu.temps);
}

// The state after `pas` steps of a chain set up alone with these parameters.
Etat seule(const ParametresChaine& parametres, long pas)
{
    Chaine chaine{};
    EXPECT_EQ(prepareChaine(&chaine, &parametres), 0);
    for (long image = 1; image <= pas; ++image)
        EXPECT_EQ(avancePas(&chaine, image), IssuePas::Fait) << image;
    const Etat etat = etatDe(&chaine);
    libereChaine(&chaine);
    return etat;
}

class ChainesEntrelacees : public testing::Test
{
  protected:
    void SetUp() override
    {
        scenario::reinitialise();
        initResolveur(4.0, 0.0);
    }
    void TearDown() override
    {
        scenario::reinitialise();
    }
};

// Three chains unlike in everything: a program's (ten masses, four-stage, dense), a long one
// (300 masses, classic RK4, through the tensions) hanging with a wave along it, and two masses
// under Euler with a smaller step and a start of their own. Each takes its steps at its own pace
// between the others' and ends where it ends alone, to the bit.
TEST_F(ChainesEntrelacees, CommeChacuneSeule)
{
    constexpr int longue = 300;
    std::vector<double> anglesLongue(longue);
    for (int i = 0; i < longue; ++i)
        anglesLongue[static_cast<std::size_t>(i)] = -1.5707963267948966 + 0.2 * std::sin(0.05 * i);
    const double anglesCourte[] = {0.3, -1.0};
    const double vitessesCourte[] = {1.0, -2.0};
    const ParametresChaine parametres[] = {
        chaineDuProgramme(programmes[0]),
        {longue, Integrateur::RK4Classique, 0.001, 1e6, 98.1, anglesLongue.data(), nullptr,
         MethodeAccelerations::Lineaire},
        {2, Integrateur::Euler, 0.0005, 62.83185307179586, 98.1, anglesCourte, vitessesCourte},
    };
    const long pas[] = {3000, 1000, 4000}; // steps of each chain
    const long parTour[] = {3, 1, 4};      // steps of each chain per turn
    constexpr int nombre = 3;

    std::vector<Etat> attendus;
    for (int k = 0; k < nombre; ++k)
        attendus.push_back(seule(parametres[k], pas[k]));

    Chaine chaines[nombre] = {};
    for (int k = 0; k < nombre; ++k)
        ASSERT_EQ(prepareChaine(&chaines[k], &parametres[k]), 0);
    long faits[nombre] = {};
    for (bool encore = true; encore;)
    {
        encore = false;
        for (int k = 0; k < nombre; ++k)
            for (long t = 0; t < parTour[k] && faits[k] < pas[k]; ++t)
            {
                ++faits[k];
                ASSERT_EQ(avancePas(&chaines[k], faits[k]), IssuePas::Fait)
                    << "chain " << k << ", step " << faits[k];
                encore = true;
            }
    }
    for (int k = 0; k < nombre; ++k)
    {
        SCOPED_TRACE(testing::Message() << "chain " << k);
        attendEtat(&chaines[k], attendus[static_cast<std::size_t>(k)]);
        libereChaine(&chaines[k]);
    }
}

// Two chains of the same program, one given the scripted solver that fails at the second stage of
// the 100th step, the other the library's. The first fails there, with the messages of a failed
// stage and its state as before the step; the second, stepped in turn with it, never sees the
// scripted solver and ends where it ends alone.
TEST_F(ChainesEntrelacees, UnSolveurQuiEchoueNeToucheQueSaChaine)
{
    const Programme& programme = programmes[0];
    ASSERT_EQ(programme.integrateur, Integrateur::QuatreEtapes);
    const ParametresChaine reelle = chaineDuProgramme(programme);
    const ParametresChaine scriptee = chaineScriptee(programme);
    constexpr long imageEnEchec = 100;
    constexpr long pas = 2000;
    const Etat avantEchec = seule(reelle, imageEnEchec - 1);
    const Etat attendue = seule(reelle, pas);

    Chaine enEchec{}, temoin{};
    ASSERT_EQ(prepareChaine(&enEchec, &scriptee), 0);
    ASSERT_EQ(prepareChaine(&temoin, &reelle), 0);
    const long appelEnEchec = (imageEnEchec - 1) * 4 + 2;
    scenario::faitEchouerSolveur(appelEnEchec);
    std::string erreurs;
    for (long image = 1; image <= pas; ++image)
    {
        if (image < imageEnEchec)
            ASSERT_EQ(avancePas(&enEchec, image), IssuePas::Fait) << image;
        else if (image == imageEnEchec)
        {
            testing::internal::CaptureStderr();
            const IssuePas resultat = avancePas(&enEchec, image);
            erreurs = testing::internal::GetCapturedStderr();
            EXPECT_EQ(resultat, IssuePas::Echec);
        }
        ASSERT_EQ(avancePas(&temoin, image), IssuePas::Fait) << image;
    }
    EXPECT_EQ(erreurs,
              "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
              "Attention, le systeme n'est plus utilisable.\n"
              "Fonction approxRK4: image 100, le 2e systeme n'est pas resolu.\n");
    EXPECT_EQ(scenario::appelsSolveur(), appelEnEchec);
    {
        SCOPED_TRACE("la chaine en echec");
        attendEtat(&enEchec, avantEchec);
    }
    {
        SCOPED_TRACE("le temoin");
        attendEtat(&temoin, attendue);
    }
    libereChaine(&enEchec);
    libereChaine(&temoin);
}
} // namespace
