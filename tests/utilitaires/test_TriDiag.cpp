/*
 * Checks resoudSysTriDiag, which solves a table of tridiagonal rows (case1 below, case2 on and
 * case3 above the diagonal, case4 the right side) split into sub-systems by a profile code for
 * each row: 0 outside, 1 first, 2 middle, 3 last. A table of reference cases fixes the exact
 * stdout trace, stderr, unknowns and rows left after elimination. Random diagonally dominant
 * tables are checked by residual, and long constant-coefficient sub-systems push the leading
 * determinants out of the range of doubles. Every test sets the process-wide settings through
 * initResolveur before solving, and the unknowns start at a sentinel so that any entry left
 * unwritten shows up.
 */
#include "UtilitesMatrices.h"

#include <algorithm> // std::max, std::count
#include <cfloat>    // DBL_EPSILON
#include <cmath>     // std::fabs
#include <gtest/gtest.h>
#include <random> // std::mt19937, std::uniform_real_distribution, std::uniform_int_distribution
#include <string>
#include <vector>

namespace
{
constexpr double sentinelle = 42.0; // value left in a solution vector that must not be written

// Printed on stdout at every call, even when the size is then rejected.
const std::string ouverture = "Resolution du systeme tri-diagonal..\n";
// Printed once for each sub-system the solver finds, so counting it counts sub-systems.
const std::string sousSysteme = "Sous-systeme :\n";
// Printed on stdout after a sub-system fails. The call then returns -1 but still goes on to the
// next sub-system.
const std::string irresoluble =
    "Fonction resoudSysTriDiag : Attention, un des sous-systemes n'est pas resoluble.\n";

// Stdout warning for a row whose profile code does not fit its place. profil is "debut", "milieu"
// or "fin": a lone row coded 1 gets "fin", since it also ends its sub-system, and a row coded 3
// right after a row coded 0 gets "debut".
std::string avertissement(const char* profil, int ligne)
{
    return "Fonction resoudSysTriDiag : Attention, la ligne d'indice " + std::to_string(ligne) +
           " devrait avoir le profil d'une ligne de " + profil + " de sous-systeme.\n";
}
// Printed on stdout when a denominator counts as zero; it names the row index.
std::string annulation(int ligne)
{
    return "Annulation de denominateur a la ligne " + std::to_string(ligne) + "\n";
}
// In these cases this is the only text on stderr, and it is written for a size of zero or below.
std::string erreurTaille(int taille)
{
    return "Fonction resoudSysTriDiag : La taille de la matrice donnee en argument (" +
           std::to_string(taille) + ") n'est pas valide.\n";
}

// Counts non-overlapping occurrences of motif. motif must not be empty, because each search starts
// one motif length further on.
std::size_t compte(const std::string& texte, const std::string& motif)
{
    std::size_t n = 0;
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size()))
        ++n;
    return n;
}

// Compares every field of every row as exact doubles. The ASSERT on the sizes only returns from
// this helper, so the caller's loop goes on.
void compareLignes(const std::vector<LigneTriDiag>& obtenu, const std::vector<LigneTriDiag>& attendu)
{
    ASSERT_EQ(obtenu.size(), attendu.size());
    for (std::size_t r = 0; r < attendu.size(); ++r)
    {
        SCOPED_TRACE("ligne " + std::to_string(r));
        EXPECT_EQ(obtenu[r].case1, attendu[r].case1);
        EXPECT_EQ(obtenu[r].case2, attendu[r].case2);
        EXPECT_EQ(obtenu[r].case3, attendu[r].case3);
        EXPECT_EQ(obtenu[r].case4, attendu[r].case4);
    }
}

// The settings are process-wide: each case sets both before it runs.
class TriDiag : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Exponent 4 and fill 0.0, so every test starts from the same values whatever ran before
        // it.
        initResolveur(4.0, 0.0);
    }
};

// One reference call, with its settings and everything expected from it.
struct CasTri
{
    const char* nom;
    // Exponent of the zero test: a pivot of 5e-5 counts as zero with 4, being under 10^-4, but not
    // with 6.
    double tolerance;
    // Written into the unknowns of an unsolvable sub-system. Rows coded 0 get 0.0 whatever this
    // value is.
    double remplissage;
    // Passed as the size. It can differ from lignes.size(), so that zero and negative sizes are
    // tried while the arrays stay valid.
    int taille;
    std::vector<LigneTriDiag> lignes;
    std::vector<int> profils;
    int resultat;
    // Exact stdout. Each trace line shows a row's input values, and coefficientRisque shows the
    // leading determinant reached at that row.
    std::string sortie;
    std::string erreur;
    std::vector<double> solution;          // empty: the solution vector must be left as it was
    std::vector<LigneTriDiag> lignesApres; // empty: the rows must be left as they were
};

// Trace lines of rows that recur in several cases.
const std::string trace0_2_1_3 =
    "0 : case1=0.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=3.00000e+00, "
    "coefficientRisque=2.00000e+00\n";
// The determinants follow D_k = case2_k·D_(k−1) − case1_k·case3_(k−1)·D_(k−2). After row 0 (D =
// 2), this row gives 2·2 − 1·1 = 3.
const std::string trace1_2_1_4 =
    "1 : case1=1.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=4.00000e+00, "
    "coefficientRisque=3.00000e+00\n";
const std::string trace1_2_0_3 =
    "1 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
    "coefficientRisque=3.00000e+00\n";
// The third row gives 2·3 − 1·1·2 = 4. The recurrence also runs through a zero: with a first pivot
// 0, the reference case traces 2·0 − 1·1·1 = −1 and then 2·(−1) − 1·1·0 = −2.
const std::string trace2_2_0_3 =
    "2 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
    "coefficientRisque=4.00000e+00\n";

const LigneTriDiag inutilisee = {9, 9, 9, 9}; // row coded 0

// In the rows left after elimination, case2 holds the leading determinant and case3 and case4 are
// scaled to match. In the first three-row case, row 1 becomes {1,3,2,5}, with 2 = 1·2 and 5 = 4·2
// − 1·3. Row 2 becomes {1,4,0,4}, with 4 = 3·3 − 1·5, so x2 = 4/4 = 1 and then x1 = (5 − 2·1)/3 =
// 1.
const CasTri casTri[] = {
    {"taille nulle", 4, 0, 0, {inutilisee}, {1}, -1, ouverture, erreurTaille(0), {}, {}},
    {"taille negative", 4, 0, -2, {inutilisee}, {1}, -1, ouverture, erreurTaille(-2), {}, {}},
    {"toutes les lignes hors sous-systeme",
     4,
     -1,
     3,
     {inutilisee, inutilisee, inutilisee},
     {0, 0, 0},
     0,
     ouverture,
     "",
     {0, 0, 0},
     {}},
    {"trois lignes, profils corrects",
     4,
     0,
     3,
     {{0, 2, 1, 3}, {1, 2, 1, 4}, {1, 2, 0, 3}},
     {1, 2, 3},
     0,
     ouverture + sousSysteme + trace0_2_1_3 + trace1_2_1_4 + trace2_2_0_3,
     "",
     {1, 1, 1},
     {{0, 2, 1, 3}, {1, 3, 2, 5}, {1, 4, 0, 4}}},
    {"profils hors de 0 a 3: negatif comme 1, au-dela de 3 comme 2",
     4,
     0,
     3,
     {{0, 2, 1, 3}, {1, 2, 1, 4}, {1, 2, 0, 3}},
     {-4, 7, 3},
     0,
     ouverture + sousSysteme + trace0_2_1_3 + avertissement("debut", 0) + trace1_2_1_4 + trace2_2_0_3,
     "",
     {1, 1, 1},
     {{0, 2, 1, 3}, {1, 3, 2, 5}, {1, 4, 0, 4}}},
    {"une ligne codee 1 avant une ligne 0",
     4,
     -1,
     2,
     {{0, 4, 0, 2}, inutilisee},
     {1, 0},
     0,
     ouverture + sousSysteme +
         "0 : case1=0.00000e+00, case2=4.00000e+00, case3=0.00000e+00, case4=2.00000e+00, "
         "coefficientRisque=4.00000e+00\n" +
         avertissement("fin", 0),
     "",
     {0.5, 0},
     {}},
    // The couplings outside the single row (7 and 5) are not used.
    {"une ligne codee 3 en fin de table",
     4,
     0,
     2,
     {inutilisee, {7, 4, 5, 2}},
     {0, 3},
     0,
     ouverture + sousSysteme +
         "1 : case1=7.00000e+00, case2=4.00000e+00, case3=5.00000e+00, case4=2.00000e+00, "
         "coefficientRisque=4.00000e+00\n" +
         avertissement("debut", 1),
     "",
     {0, 0.5},
     {}},
    {"deux lignes codees 1",
     4,
     0,
     2,
     {{0, 4, 0, 2}, {0, 2, 0, 3}},
     {1, 1},
     0,
     ouverture + sousSysteme +
         "0 : case1=0.00000e+00, case2=4.00000e+00, case3=0.00000e+00, case4=2.00000e+00, "
         "coefficientRisque=4.00000e+00\n" +
         avertissement("fin", 0) + sousSysteme +
         "1 : case1=0.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=2.00000e+00\n" +
         avertissement("fin", 1),
     "",
     {0.5, 1.5},
     {}},
    // A 3 followed by a middle row does not end the sub-system; the last 3 has no row after it.
    {"profils 1, 3, 2, 3: un seul sous-systeme",
     4,
     0,
     4,
     {{0, 2, 1, 3}, {1, 2, 1, 4}, {1, 2, 1, 4}, {1, 2, 0, 3}},
     {1, 3, 2, 3},
     0,
     ouverture + sousSysteme + trace0_2_1_3 + avertissement("milieu", 1) + trace1_2_1_4 +
         "2 : case1=1.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=4.00000e+00, "
         "coefficientRisque=4.00000e+00\n"
         "3 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=5.00000e+00\n",
     "",
     {1, 1, 1, 1},
     {{0, 2, 1, 3}, {1, 3, 2, 5}, {1, 4, 3, 7}, {1, 5, 0, 5}}},
    // Row 2 starts a new sub-system: its case1 (5) must not couple it to row 1.
    {"profils 1, 2, 1, 3: deux sous-systemes",
     4,
     0,
     4,
     {{0, 2, 1, 3}, {1, 2, 0, 3}, {5, 2, 1, 3}, {1, 2, 0, 3}},
     {1, 2, 1, 3},
     0,
     ouverture + sousSysteme + trace0_2_1_3 + trace1_2_0_3 + avertissement("fin", 1) + sousSysteme +
         "2 : case1=5.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=2.00000e+00\n"
         "3 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=3.00000e+00\n",
     "",
     {1, 1, 1, 1},
     {{0, 2, 1, 3}, {1, 3, 0, 3}, {5, 2, 1, 3}, {1, 3, 0, 3}}},
    {"profils 1, 2, 0, 1, 3: la ligne 0 recoit 0.0, pas le remplissage",
     4,
     -1,
     5,
     {{0, 2, 1, 3}, {1, 2, 0, 3}, inutilisee, {0, 4, 1, 5}, {1, 2, 0, 3}},
     {1, 2, 0, 1, 3},
     0,
     ouverture + sousSysteme + trace0_2_1_3 + trace1_2_0_3 + avertissement("fin", 1) + sousSysteme +
         "3 : case1=0.00000e+00, case2=4.00000e+00, case3=1.00000e+00, case4=5.00000e+00, "
         "coefficientRisque=4.00000e+00\n"
         "4 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=7.00000e+00\n",
     "",
     {1, 1, 0, 1, 1},
     {{0, 2, 1, 3}, {1, 3, 0, 3}, inutilisee, {0, 4, 1, 5}, {1, 7, 0, 7}}},
    // Regular system (solution 1, 1, 1) with a vanishing first leading determinant: no row is
    // exchanged, the entries already computed are overwritten, and the next sub-system is solved.
    {"premier pivot nul, sous-systeme suivant resolu",
     4,
     -1,
     5,
     {{0, 0, 1, 1}, {1, 2, 1, 4}, {1, 2, 0, 3}, {0, 2, 1, 3}, {1, 2, 0, 3}},
     {1, 2, 3, 1, 3},
     -1,
     ouverture + sousSysteme +
         "0 : case1=0.00000e+00, case2=0.00000e+00, case3=1.00000e+00, case4=1.00000e+00, "
         "coefficientRisque=0.00000e+00\n"
         "1 : case1=1.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=4.00000e+00, "
         "coefficientRisque=-1.00000e+00\n"
         "2 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=-2.00000e+00\n" +
         annulation(0) + irresoluble + sousSysteme +
         "3 : case1=0.00000e+00, case2=2.00000e+00, case3=1.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=2.00000e+00\n"
         "4 : case1=1.00000e+00, case2=2.00000e+00, case3=0.00000e+00, case4=3.00000e+00, "
         "coefficientRisque=3.00000e+00\n",
     "",
     {-1, -1, -1, 1, 1},
     {{0, 0, 1, 1}, {1, -1, 0, -1}, {1, -2, 0, -2}, {0, 2, 1, 3}, {1, 3, 0, 3}}},
    {"pivot nul sous l'exposant 4, rempli avec la valeur choisie",
     4,
     -1,
     1,
     {{0, 5e-5, 0, 1}},
     {3},
     -1,
     ouverture + sousSysteme +
         "0 : case1=0.00000e+00, case2=5.00000e-05, case3=0.00000e+00, case4=1.00000e+00, "
         "coefficientRisque=5.00000e-05\n" +
         avertissement("debut", 0) + annulation(0) + irresoluble,
     "",
     {-1},
     {}},
    {"meme pivot non nul sous l'exposant 6",
     6,
     -1,
     1,
     {{0, 5e-5, 0, 1}},
     {3},
     0,
     ouverture + sousSysteme +
         "0 : case1=0.00000e+00, case2=5.00000e-05, case3=0.00000e+00, case4=1.00000e+00, "
         "coefficientRisque=5.00000e-05\n" +
         avertissement("debut", 0),
     "",
     {1.0 / 5e-5},
     {}},
};

// Each case solves a copy of its rows, so that their changes can be compared. The unknowns are
// sized by the rows given, not by taille, so that a rejected size still leaves arrays that can be
// written.
TEST_F(TriDiag, CasDeReference)
{
    for (const CasTri& c : casTri)
    {
        SCOPED_TRACE(c.nom);
        // Set again for each case, since the settings outlive the call.
        initResolveur(c.tolerance, c.remplissage);
        std::vector<LigneTriDiag> lignes = c.lignes;
        // Every unknown starts at the sentinel, so an entry the solver does not write stays at 42.
        std::vector<double> inconnues(c.lignes.size(), sentinelle);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int resultat = resoudSysTriDiag(c.taille, lignes.data(), c.profils.data(), inconnues.data());
        const std::string erreur = testing::internal::GetCapturedStderr();
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(resultat, c.resultat);
        EXPECT_EQ(sortie, c.sortie);
        EXPECT_EQ(erreur, c.erreur);
        // An empty expected solution means no unknown may be written.
        const std::vector<double> solution =
            c.solution.empty() ? std::vector<double>(c.lignes.size(), sentinelle) : c.solution;
        ASSERT_EQ(inconnues.size(), solution.size());
        for (std::size_t r = 0; r < solution.size(); ++r)
            EXPECT_EQ(inconnues[r], solution[r]) << "inconnue " << r;
        // An empty lignesApres means the rows must come back unchanged.
        compareLignes(lignes, c.lignesApres.empty() ? c.lignes : c.lignesApres);
    }
}

// Table of random sub-systems separated by rows coded 0, with the extent of each.
struct Table
{
    std::vector<LigneTriDiag> lignes;
    // Profile codes from 0 to 3, one for each row of lignes.
    std::vector<int> profils;
    std::vector<std::pair<int, int>> sousSystemes; // first and last row
};

// Strictly diagonally dominant rows, margin 1 or more: every elimination pivot has magnitude
// at least 1, so no leading determinant vanishes. The unused end couplings are random too.
Table construitTable(std::mt19937& generateur)
{
    // loi gives every coefficient, longueur gives 1 to 40 rows per sub-system, and ecart gives 0
    // to 2 rows coded 0 before each sub-system.
    std::uniform_real_distribution<double> loi(-1.0, 1.0);
    std::uniform_int_distribution<int> longueur(1, 40);
    std::uniform_int_distribution<int> ecart(0, 2);
    Table t;
    // Stops once the table reaches 400 rows. The last pass can add up to 2 + 40 rows, so a table
    // holds at most 441.
    while (t.lignes.size() < 400)
    {
        for (int k = ecart(generateur); k > 0; --k)
        {
            t.lignes.push_back({loi(generateur), loi(generateur), loi(generateur), loi(generateur)});
            t.profils.push_back(0);
        }
        const int f = static_cast<int>(t.lignes.size());
        const int n = longueur(generateur);
        for (int r = 0; r < n; ++r)
        {
            LigneTriDiag ligne = {loi(generateur), 0.0, loi(generateur), loi(generateur)};
            // marge lies in [1, 3), so |case2| ≥ |case1| + |case3| + 1, with a random sign.
            const double marge = 2.0 + loi(generateur);
            ligne.case2 = (loi(generateur) < 0 ? -1.0 : 1.0) *
                          (std::fabs(ligne.case1) + std::fabs(ligne.case3) + marge);
            t.lignes.push_back(ligne);
            // A one-row sub-system gets code 1, since r == 0 is tested first. The solver then
            // prints a "fin" warning on stdout, which this test does not count.
            t.profils.push_back(r == 0 ? 1 : (r == n - 1 ? 3 : 2));
        }
        t.sousSystemes.push_back({f, f + n - 1});
    }
    return t;
}

// Residual of each sub-system against its original rows, bounded like a backward-stable solve.
void verifieResidu(const std::vector<LigneTriDiag>& lignes, int f, int l, const std::vector<double>& x)
{
    // Uses infinity norms. The residual leaves out case1 of the first row and case3 of the last
    // row, but normeA still counts them, which only widens the bound.
    double normeA = 0.0, normeB = 0.0, normeX = 0.0, residuMax = 0.0;
    for (int r = f; r <= l; ++r)
    {
        const LigneTriDiag& ligne = lignes[static_cast<std::size_t>(r)];
        const double xr = x[static_cast<std::size_t>(r)];
        const double gauche = r > f ? ligne.case1 * x[static_cast<std::size_t>(r - 1)] : 0.0;
        const double droite = r < l ? ligne.case3 * x[static_cast<std::size_t>(r + 1)] : 0.0;
        normeA = std::max(normeA, std::fabs(ligne.case1) + std::fabs(ligne.case2) + std::fabs(ligne.case3));
        normeB = std::max(normeB, std::fabs(ligne.case4));
        normeX = std::max(normeX, std::fabs(xr));
        residuMax = std::max(residuMax, std::fabs(ligne.case4 - (gauche + ligne.case2 * xr + droite)));
    }
    // For a 40-row sub-system the factor is 256·40·DBL_EPSILON, about 2.3e-12, multiplied by
    // ‖A‖‖x‖ + ‖b‖.
    EXPECT_LE(residuMax, 256.0 * (l - f + 1) * DBL_EPSILON * (normeA * normeX + normeB));
}

TEST_F(TriDiag, ResiduDeSousSystemesAleatoires)
{
    // A fixed seed keeps the tables, and so any failure, reproducible.
    std::mt19937 generateur(20240612u);
    for (int essai = 0; essai < 5; ++essai)
    {
        SCOPED_TRACE("essai " + std::to_string(essai));
        const Table t = construitTable(generateur);
        // The solver changes this copy; t.lignes keeps the original rows for the residual.
        std::vector<LigneTriDiag> lignes = t.lignes;
        std::vector<double> x(lignes.size(), sentinelle);
        const int n = static_cast<int>(lignes.size());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int resultat = resoudSysTriDiag(n, lignes.data(), t.profils.data(), x.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string sortie = testing::internal::GetCapturedStdout();
        // Stops this test, since residual checks on a failed solve would mean nothing.
        ASSERT_EQ(resultat, 0);
        // Each run of rows between rows coded 0 must be found as its own sub-system.
        EXPECT_EQ(compte(sortie, sousSysteme), t.sousSystemes.size());
        // With a margin of at least 1, every pivot has magnitude 1 or more, so no denominator may
        // count as zero.
        EXPECT_EQ(compte(sortie, "Annulation"), 0u);
        for (const auto& [f, l] : t.sousSystemes)
        {
            SCOPED_TRACE("sous-systeme " + std::to_string(f) + " a " + std::to_string(l));
            verifieResidu(t.lignes, f, l, x);
            // The first row of each sub-system must come back unchanged.
            compareLignes({lignes[static_cast<std::size_t>(f)]}, {t.lignes[static_cast<std::size_t>(f)]});
        }
        for (std::size_t r = 0; r < lignes.size(); ++r)
        {
            // case1 is never changed, in any row.
            EXPECT_EQ(lignes[r].case1, t.lignes[r].case1) << "ligne " << r;
            if (t.profils[r] == 0)
            {
                // Rows coded 0 get 0.0 and keep their diagonal.
                EXPECT_EQ(x[r], 0.0) << "ligne " << r;
                EXPECT_EQ(lignes[r].case2, t.lignes[r].case2) << "ligne " << r;
            }
        }
    }
}

// Long sub-systems with constant coefficients (diagonal d, off-diagonals e, solution all 1).
// Their leading determinants grow or shrink geometrically until they overflow to infinity or
// underflow to zero. A solve that divides infinity by infinity, or zero by zero, must not be
// reported as a success: the sub-system is declared unsolvable, and the small sub-system that
// follows it is still solved.
struct CasDebordement
{
    const char* nom;
    int longueur;
    double diagonale;
    double horsDiagonale;
    // Exponent passed to initResolveur for this case.
    double tolerance;
    int resultat;
    std::string annulation; // expected line about a vanishing denominator, or empty
};

// With d = 4 and e = 1, D_k = 4·D_(k−1) − D_(k−2) grows like about 3.73^k. That is about 10^286 at
// 500 rows, still a double, and about 10^343 at 600, beyond the largest double near 1.8·10^308.
const CasDebordement casDebordement[] = {
    {"determinants finis (4^500 environ)", 500, 4.0, 1.0, 4.0, 0, ""},
    {"determinants debordant vers l'infini", 600, 4.0, 1.0, 4.0, -1, ""},
    {"determinants sous-debordant vers zero, rien n'est nul", 1100, 0.5, 0.1, 400.0, -1, ""},
    {"determinants decroissants sous le seuil absolu", 1100, 0.5, 0.1, 4.0, -1, annulation(1099)},
};

TEST_F(TriDiag, DeterminantsHorsDuDomaineDesDoubles)
{
    // −7 differs from 0.0 and from the sentinel, so the unknowns of a failed sub-system can be
    // told apart from rows coded 0 and from unwritten entries.
    constexpr double remplissage = -7.0;
    for (const CasDebordement& c : casDebordement)
    {
        SCOPED_TRACE(c.nom);
        // With d = 0.5 and e = 0.1 the determinants shrink like about 0.479^k, near 10^−352 at
        // 1100 rows, under the smallest subnormal near 4.9·10^−324. An exponent of 400 puts
        // 10^−400 below any positive double.
        initResolveur(c.tolerance, remplissage);
        const double d = c.diagonale, e = c.horsDiagonale;
        // Interior rows {e, d, e, d + 2e}, and end rows that drop their outer coupling, each sum
        // to their right side, so the exact solution is all ones.
        std::vector<LigneTriDiag> lignes(static_cast<std::size_t>(c.longueur),
                                         LigneTriDiag{e, d, e, d + 2 * e});
        std::vector<int> profils(lignes.size(), 2);
        lignes.front() = {0, d, e, d + e};
        lignes.back() = {e, d, 0, d + e};
        profils.front() = 1;
        profils.back() = 3;
        // After a row coded 0 comes a two-row sub-system with solution 1, 1. It must be solved
        // whatever happened to the long sub-system before it.
        lignes.push_back(inutilisee);
        profils.push_back(0);
        lignes.push_back({0, 2, 1, 3});
        profils.push_back(1);
        lignes.push_back({1, 2, 0, 3});
        profils.push_back(3);
        std::vector<double> x(lignes.size(), sentinelle);

        testing::internal::CaptureStdout();
        const int resultat =
            resoudSysTriDiag(static_cast<int>(lignes.size()), lignes.data(), profils.data(), x.data());
        const std::string sortie = testing::internal::GetCapturedStdout();

        EXPECT_EQ(resultat, c.resultat);
        // A failure is announced once. When a denominator vanishes, its line comes just before
        // that announcement.
        EXPECT_EQ(compte(sortie, irresoluble), c.resultat == 0 ? 0u : 1u);
        EXPECT_EQ(compte(sortie, "Annulation"), c.annulation.empty() ? 0u : 1u);
        if (!c.annulation.empty())
        {
            EXPECT_NE(sortie.find(c.annulation + irresoluble), std::string::npos);
        }
        // Only the first wrong entry is reported, so that the other cases still run.
        const double attendu = c.resultat == 0 ? 1.0 : remplissage;
        int premierEcart = -1;
        for (int r = 0; r < c.longueur && premierEcart < 0; ++r)
        {
            // Written as a negated <= so that a NaN entry also counts as wrong.
            if (!(std::fabs(x[static_cast<std::size_t>(r)] - attendu) <= 1e-12))
                premierEcart = r;
        }
        EXPECT_EQ(premierEcart, -1) << "inconnue " << premierEcart << " = "
                                    << (premierEcart < 0 ? attendu
                                                         : x[static_cast<std::size_t>(premierEcart)]);
        const std::size_t suite = static_cast<std::size_t>(c.longueur);
        // The row coded 0 gets 0.0, not the fill value −7.
        EXPECT_EQ(x[suite], 0.0);
        EXPECT_EQ(x[suite + 1], 1.0);
        EXPECT_EQ(x[suite + 2], 1.0);
    }
}
} // namespace
