#include "UtilitesMatrices.h"

#include <algorithm> // std::max
#include <cfloat>    // DBL_EPSILON
#include <cmath>     // std::fabs, std::isnan
#include <cstring>   // std::memcmp
#include <gtest/gtest.h>
#include <limits> // quiet_NaN, infinity
#include <random> // std::mt19937, std::uniform_real_distribution
#include <string>
#include <utility> // std::swap
#include <vector>

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double sentinelle = 42.0; // value left in a solution vector that must not be written

std::string message1(long etape)
{
    return "Fonction resoudSys: Echec du pivot partiel a la ligne " + std::to_string(etape) +
           ", le systeme n'est pas resolu.\nAttention, le systeme n'est plus utilisable.\n";
}
const std::string message2 = "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
                             "resolu.\nAttention, le systeme n'est plus utilisable.\n";
const std::string message3 =
    "Fonction echangeLignes: argument non valide, ligne1 designe un indice hors de la "
    "matrice.\n";
const std::string message4 =
    "Fonction echangeLignes: argument non valide, ligne2 designe un indice hors de la "
    "matrice.\n";
const std::string message5 =
    "Fonction echangeLignes: argument non valide, departEchange designe un indice hors de "
    "la matrice.\n";
const std::string message6 =
    "Fonction echangeLignes: argument non valide, finEchange excede le nombre de colonnes "
    "de la matrice.\n";
std::string messageTaille(long taille)
{
    return "Fonction resoudSys: La taille du systeme donnee en argument (" + std::to_string(taille) +
           ") n'est pas valide.\n";
}

// Exact comparison in which two NaNs match: the solver must reproduce NaN where it propagates one.
void compareValeurs(const std::vector<double>& obtenu, const std::vector<double>& attendu, double tolerance,
                    const char* quoi)
{
    ASSERT_EQ(obtenu.size(), attendu.size()) << quoi;
    for (std::size_t i = 0; i < attendu.size(); ++i)
    {
        if (std::isnan(attendu[i]))
            EXPECT_TRUE(std::isnan(obtenu[i])) << quoi << "[" << i << "] = " << obtenu[i];
        else if (tolerance == 0.0)
            EXPECT_EQ(obtenu[i], attendu[i]) << quoi << "[" << i << "]";
        else
            EXPECT_NEAR(obtenu[i], attendu[i], tolerance) << quoi << "[" << i << "]";
    }
}

// The library's dense solver at the programs' tolerance (initResolveur(4.0, 0.0), below), and the
// same given that tolerance's threshold, as a chain gives it: every case holds for both, to the bit
// and to the message.
int resoudSysSeuilDesProgrammes(int taille, double* matrice, double* inconnues)
{
    return resoudSysSeuil(taille, matrice, inconnues, seuilAnnulation(4.0));
}

using FonctionSolveur = int (*)(int taille, double* matrice, double* inconnues);
const struct
{
    const char* nom;
    FonctionSolveur resous;
} solveurs[] = {{"resoudSys", resoudSys}, {"resoudSysSeuil", resoudSysSeuilDesProgrammes}};

// Every case runs with the programs' settings; the settings are process-wide, hence the reset.
class Solveur : public testing::Test
{
  protected:
    void SetUp() override
    {
        initResolveur(4.0, 0.0);
    }
};

struct CasDense
{
    const char* nom;
    int taille;
    std::vector<double> matrice;
    int resultat;
    std::string erreur;
    std::vector<double> matriceApres; // empty: the matrix must be left as it was
    std::vector<double> solution;     // empty: the solution vector must be left as it was
    double tolerance;                 // 0: exact comparison of the solution
};

const double petitPivot = 1.0 / 4096.0; // above 10^-4 and exact in binary

const CasDense casDense[] = {
    {"une equation", 1, {2, 6}, 0, "", {}, {3}, 0},
    {"une equation, pivot nul", 1, {5e-5, 1}, -1, message2, {}, {}, 0},
    {"une equation, infini jamais nul", 1, {inf, 1}, 0, "", {}, {0}, 0},
    {"premier pivot nul, echange", 2, {0, 1, 2, 1, 0, 3}, 0, "", {1, 0, 3, 0, 1, 2}, {3, 2}, 0},
    {"petit pivot au-dessus du seuil, pas d'echange",
     2,
     {petitPivot, 1, 1, 1, 1, 2},
     0,
     "",
     {petitPivot, 1, 1, 1, -4095, -4094},
     {4096.0 / 4095.0, 4094.0 / 4095.0},
     1e-11},
    // Rows 1 and 2 tie in column 0 (magnitude 2): row 1 is taken.
    {"candidats a egalite, le plus petit indice",
     3,
     {0, 1, 1, 2, -2, 1, 0, -1, 2, 0, 3, 5},
     0,
     "",
     {-2, 1, 0, -1, 0, 1, 1, 2, 2, 1, 2, 2},
     {1, 1, 1},
     0},
    // The exchange at step 1 covers columns 1 to 3: column 0 keeps 2 and 3 in place.
    {"echange a la deuxieme etape, a droite de la colonne",
     3,
     {1, 1, 1, 3, 2, 2, 3, 7, 3, 4, 3, 10},
     0,
     "",
     {1, 1, 1, 3, 2, 1, 0, 1, 3, 0, 1, 1},
     {1, 1, 1},
     0},
    {"systeme singulier", 2, {1, 2, 3, 2, 4, 6}, -1, message2, {1, 2, 3, 2, 0, 0}, {}, 0},
    {"premiere colonne nulle", 2, {0, 1, 1, 0, 2, 2}, -1, message1(0), {}, {}, 0},
    {"pas de pivot a l'etape 1",
     3,
     {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 5, 3},
     -1,
     message1(1),
     {1, 1, 1, 1, 1, 0, 1, 1, 2, 0, 3, 1},
     {},
     0},
    {"NaN propage, pas detecte", 2, {1, 0, nan, 0, 1, 1}, 0, "", {1, 0, nan, 0, 1, nan}, {nan, nan}, 0},
    {"taille nulle", 0, {7, 8}, -1, messageTaille(0), {}, {}, 0},
    {"taille negative", -3, {7, 8}, -1, messageTaille(-3), {}, {}, 0},
};

TEST_F(Solveur, CasDeReference)
{
    for (const auto& solveur : solveurs)
        for (const CasDense& c : casDense)
        {
            SCOPED_TRACE(std::string(solveur.nom) + ": " + c.nom);
            std::vector<double> matrice = c.matrice;
            std::vector<double> inconnues(static_cast<std::size_t>(std::max(c.taille, 2)), sentinelle);
            testing::internal::CaptureStderr();
            EXPECT_EQ(solveur.resous(c.taille, matrice.data(), inconnues.data()), c.resultat);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur);
            compareValeurs(matrice, c.matriceApres.empty() ? c.matrice : c.matriceApres, 0.0, "matrice");
            std::vector<double> solution = c.solution;
            solution.resize(inconnues.size(), sentinelle);
            compareValeurs(inconnues, solution, c.tolerance, "inconnues");
        }
}

// The exponent is read at each test, not kept from an earlier call.
// The programs' solver reads the process's exponent at each solve (a chain's solve carries its own).
TEST_F(Solveur, NouvelExposantPrisEnCompteAussitot)
{
    initResolveur(4.0, 0.0);
    double matrice[2] = {5e-5, 1.0};
    double inconnue = sentinelle;
    testing::internal::CaptureStderr();
    EXPECT_EQ(resoudSys(1, matrice, &inconnue), -1);
    initResolveur(6.0, -1.0);
    EXPECT_EQ(resoudSys(1, matrice, &inconnue), 0);
    initResolveur(4.0, -1.0);
    EXPECT_EQ(resoudSys(1, matrice, &inconnue), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message2 + message2);
    EXPECT_EQ(inconnue, 1.0 / 5e-5);
}

struct CasEchange
{
    const char* nom;
    int ligne1, ligne2, departEchange, finEchange;
    int resultat;
    std::string erreur;
    std::vector<double> apres; // empty: the matrix must be left as it was
};

const CasEchange casEchange[] = {
    {"colonnes 1 a 3, fin egale au nombre de colonnes",
     0,
     2,
     1,
     4,
     0,
     "",
     {0, 9, 10, 11, 4, 5, 6, 7, 8, 1, 2, 3}},
    {"colonnes 0 et 1 seulement", 2, 1, 0, 2, 0, "", {0, 1, 2, 3, 8, 9, 6, 7, 4, 5, 10, 11}},
    {"fin au-dela des colonnes", 0, 2, 1, 5, -1, message6, {}},
    {"debut egal au nombre de colonnes", 0, 2, 4, 4, -1, message5, {}},
    {"ligne1 hors de la matrice", 3, 0, 0, 4, -1, message3, {}},
    {"ligne2 hors de la matrice", 0, 3, 0, 4, -1, message4, {}},
    {"ligne1 negative", -1, 0, 0, 4, -1, message3, {}},
    {"ligne2 negative", 0, -1, 0, 4, -1, message4, {}},
    {"debut negatif", 0, 1, -1, 4, -1, message5, {}},
    {"tout faux, seul ligne1 signale", 3, 3, 9, 9, -1, message3, {}},
    {"ligne2, debut et fin faux, seul ligne2 signale", 0, 7, -2, 9, -1, message4, {}},
    {"debut et fin faux, seul debut signale", 0, 1, 4, 5, -1, message5, {}},
    {"fin avant le debut, rien a echanger", 0, 2, 2, 1, 0, "", {}},
    {"fin negative, rien a echanger", 0, 2, 0, -5, 0, "", {}},
    {"meme ligne", 1, 1, 0, 4, 0, "", {}},
};

TEST(EchangeLignes, CasDeReference)
{
    const std::vector<double> avant = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (const CasEchange& c : casEchange)
    {
        SCOPED_TRACE(c.nom);
        std::vector<double> matrice = avant;
        testing::internal::CaptureStderr();
        EXPECT_EQ(echangeLignes(3, 4, matrice.data(), c.ligne1, c.ligne2, c.departEchange, c.finEchange),
                  c.resultat);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur);
        compareValeurs(matrice, c.apres.empty() ? avant : c.apres, 0.0, "matrice");
    }
}

// Random diagonally dominant systems, seeded; with `echange` the first two rows are swapped
// after zeroing the new diagonal entry, so that step 0 must exchange them back.
std::vector<double> construitSysteme(int n, std::mt19937& generateur, bool echange)
{
    std::uniform_real_distribution<double> loi(-1.0, 1.0);
    const int colonnes = n + 1;
    std::vector<double> a(static_cast<std::size_t>(n * colonnes));
    for (int i = 0; i < n; ++i)
    {
        double somme = 0.0;
        for (int j = 0; j < colonnes; ++j)
        {
            a[static_cast<std::size_t>(i * colonnes + j)] = loi(generateur);
            if (j != i && j < n)
                somme += std::fabs(a[static_cast<std::size_t>(i * colonnes + j)]);
        }
        a[static_cast<std::size_t>(i * colonnes + i)] = (loi(generateur) < 0 ? -1.0 : 1.0) * (somme + 1.0);
    }
    if (echange && n >= 2)
    {
        a[static_cast<std::size_t>(colonnes)] = 0.0;
        for (int j = 0; j < colonnes; ++j)
            std::swap(a[static_cast<std::size_t>(j)], a[static_cast<std::size_t>(colonnes + j)]);
    }
    return a;
}

// Residual b - A x against the original system, bounded like a backward-stable solve.
void verifieResidu(int n, const std::vector<double>& original, const std::vector<double>& x)
{
    const int colonnes = n + 1;
    double normeA = 0.0, normeB = 0.0, normeX = 0.0, residuMax = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double ligne = 0.0, produit = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double aij = original[static_cast<std::size_t>(i * colonnes + j)];
            ligne += std::fabs(aij);
            produit += aij * x[static_cast<std::size_t>(j)];
        }
        const double b = original[static_cast<std::size_t>(i * colonnes + n)];
        normeA = std::max(normeA, ligne);
        normeB = std::max(normeB, std::fabs(b));
        normeX = std::max(normeX, std::fabs(x[static_cast<std::size_t>(i)]));
        residuMax = std::max(residuMax, std::fabs(b - produit));
    }
    EXPECT_LE(residuMax, 256.0 * n * DBL_EPSILON * (normeA * normeX + normeB));
}

TEST_F(Solveur, ResiduDeSystemesAleatoires)
{
    std::mt19937 generateur(20240611u);
    for (int n = 1; n <= 20; ++n)
        for (int essai = 0; essai < 6; ++essai)
        {
            const bool echange = essai % 2 == 1;
            SCOPED_TRACE("n = " + std::to_string(n) + ", essai " + std::to_string(essai));
            const std::vector<double> original = construitSysteme(n, generateur, echange);
            std::vector<double> matrice = original;
            std::vector<double> x(static_cast<std::size_t>(n), sentinelle);
            testing::internal::CaptureStderr();
            ASSERT_EQ(resoudSys(n, matrice.data(), x.data()), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            verifieResidu(n, original, x);
            // The threshold given rather than worked out changes nothing, to the bit.
            std::vector<double> matriceRetenue = original;
            std::vector<double> xRetenu(static_cast<std::size_t>(n), sentinelle);
            ASSERT_EQ(resoudSysSeuilDesProgrammes(n, matriceRetenue.data(), xRetenu.data()), 0);
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_EQ(std::memcmp(&x[i], &xRetenu[i], sizeof(double)), 0) << i;
            EXPECT_EQ(std::memcmp(matrice.data(), matriceRetenue.data(), matrice.size() * sizeof(double)), 0);
            if (echange && n >= 2)
            {
                for (int j = 0; j <= n; ++j)
                    EXPECT_EQ(matrice[static_cast<std::size_t>(j)],
                              original[static_cast<std::size_t>(n + 1 + j)]);
            }
        }
}
} // namespace
