// Start values of the solver settings. This executable never calls initResolveur: the
// settings are process-wide, and any call would hide the values a program starts with.
#include "UtilitesMatrices.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
const std::string messageNonInversible =
    "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est "
    "pas resolu.\nAttention, le systeme n'est plus utilisable.\n";

// Threshold 10^-8 before any setting: 5e-9 is zero, 2e-8 and 9e-5 (zero under 10^-4) are not.
TEST(ReglagesDepart, ExposantHuit)
{
    struct Cas
    {
        double pivot;
        int resultat;
        const char* erreur;
    };
    const Cas cas[] = {{5e-9, -1, messageNonInversible.c_str()}, {2e-8, 0, ""}, {9e-5, 0, ""}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.pivot);
        double matrice[2] = {c.pivot, 1.0};
        double inconnue = 42.0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(resoudSys(1, matrice, &inconnue), c.resultat);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur);
        EXPECT_EQ(inconnue, c.resultat == 0 ? 1.0 / c.pivot : 42.0);
    }
}

// The fill value of an unsolvable tridiagonal sub-system starts at 0.0, and its zero test at 10^-8.
TEST(ReglagesDepart, RemplissageZeroEtExposantHuitPourLeTridiagonal)
{
    LigneTriDiag lignes[2] = {{0.0, 5e-9, 0.0, 1.0}, {0.0, 2e-8, 0.0, 1.0}};
    const int profils[2] = {1, 1};
    double inconnues[2] = {42.0, 42.0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(resoudSysTriDiag(2, lignes, profils, inconnues), -1);
    const std::string sortie = testing::internal::GetCapturedStdout();
    EXPECT_NE(sortie.find("Annulation de denominateur a la ligne 0\n"), std::string::npos) << sortie;
    EXPECT_EQ(sortie.find("Annulation de denominateur a la ligne 1\n"), std::string::npos) << sortie;
    EXPECT_EQ(inconnues[0], 0.0);
    EXPECT_EQ(inconnues[1], 1.0 / 2e-8);
}
} // namespace
