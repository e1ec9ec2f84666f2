#include "UtilitesMatrices.h"

#include "UtilitesVariees.h"

#include <cmath>   // std::fabs, std::isfinite, std::pow
#include <cstddef> // std::ptrdiff_t
#include <cstdio>  // std::fprintf, std::printf

namespace
{
double toleranceAnnulation = 8.0; // decimal exponent k: |v| < 10^-k counts as zero
double valeurIrresoluble = 0.0;   // fill of the solution of an unsolvable tridiagonal sub-system

// The exponent is read at every test, so that initResolveur takes effect at once.
bool estNul(double valeur)
{
    return doubleNul(valeur, toleranceAnnulation) == 1;
}

// Flat indices are formed in ptrdiff_t: r * (n + 1) + c overflows an int long before the
// caller's array would run out of address space.
double& element(double* matrice, int colonnes, int ligne, int colonne)
{
    return matrice[static_cast<std::ptrdiff_t>(ligne) * colonnes + colonne];
}

// Row below `etape` with the strictly largest magnitude in column `etape`; ties keep the
// smaller index, and a NaN never wins a comparison. Returns the row, its magnitude in *meilleur.
int chercheLignePivot(int n, double* matrice, int etape, double* meilleur)
{
    int ligne = etape;
    *meilleur = std::fabs(element(matrice, n + 1, etape, etape));
    for (int k = etape + 1; k < n; ++k)
    {
        const double candidat = std::fabs(element(matrice, n + 1, k, etape));
        if (candidat > *meilleur)
        {
            *meilleur = candidat;
            ligne = k;
        }
    }
    return ligne;
}

// Subtracts multiples of row `etape` from every row below it, over columns etape + 1 to n.
// Column `etape` of the lower rows keeps its value: the back substitution never reads it.
void elimineSousPivot(int n, double* matrice, int etape)
{
    const double* pivot = &element(matrice, n + 1, etape, 0);
    for (int k = etape + 1; k < n; ++k)
    {
        double* ligne = &element(matrice, n + 1, k, 0);
        const double facteur = ligne[etape] / pivot[etape];
        for (int l = etape + 1; l <= n; ++l)
            ligne[l] = ligne[l] - pivot[l] * facteur;
    }
}

void remonte(int n, double* matrice, double* inconnues)
{
    for (int i = n - 1; i >= 0; --i)
    {
        const double* ligne = &element(matrice, n + 1, i, 0);
        double somme = 0.0;
        for (int j = i + 1; j < n; ++j)
            somme = somme + ligne[j] * inconnues[j];
        inconnues[i] = (ligne[n] - somme) / ligne[i];
    }
}

// Tridiagonal sub-systems. Rows f to l of one sub-system, as stored in the table:
//
//     row f      :  (case1)   case2    case3                      | case4
//     row f + 1  :   case1    case2    case3                      | case4
//     ...
//     row l      :                      case1    case2   (case3)  | case4
//
// The bracketed cells couple the sub-system to its neighbours; they are never read.

// Profile codes of the rows of the table.
constexpr int profilHors = 0;  // row outside every sub-system
constexpr int profilDebut = 1; // first row of a sub-system
constexpr int profilFin = 3;   // last row of a sub-system

// The word names the profile the row should have had ("debut", "milieu" or "fin").
void signaleProfil(int ligne, const char* profil)
{
    std::printf(
        "Fonction resoudSysTriDiag : Attention, la ligne d'indice %ld devrait avoir le profil d'une ligne de "
        "%s de sous-systeme.\n",
        static_cast<long>(ligne), profil);
}

// The line is left open: the caller appends the row's pivot once it is known.
void traceCases(int r, const LigneTriDiag& ligne)
{
    std::printf("%d : case1=%.5Le, case2=%.5Le, case3=%.5Le, case4=%.5Le", r,
                static_cast<long double>(ligne.case1), static_cast<long double>(ligne.case2),
                static_cast<long double>(ligne.case3), static_cast<long double>(ligne.case4));
}

void tracePivot(const LigneTriDiag& ligne)
{
    std::printf(", coefficientRisque=%.5Le\n", static_cast<long double>(ligne.case2));
}

// Replaces row r by q.case2 * (row r) - r.case1 * (row q), q being row r - 1 already reduced:
// the sub-diagonal term cancels without a division. By induction case2 becomes the determinant
// of the leading block of the sub-system, the continuant D_r = a_r D_{r-1} - b_r c_{r-1} D_{r-2}
// (a diagonal, b sub-diagonal, c super-diagonal), and case3 and case4 are scaled by D_{r-1}.
void elimineSousDiagonale(const LigneTriDiag& q, LigneTriDiag& ligne)
{
    ligne.case2 = ligne.case2 * q.case2 - ligne.case1 * q.case3;
    ligne.case3 = ligne.case3 * q.case2;
    ligne.case4 = ligne.case4 * q.case2 - ligne.case1 * q.case4;
}

// Forward pass of the sub-system starting at row f, with its trace. Every following row whose
// code exceeds 1 belongs to it, whatever it says about the end; returns the last row taken in.
int descendSousSysteme(int n, LigneTriDiag* lignes, const int* profils, int f)
{
    int r = f + 1;
    for (; r < n && profils[r] > profilDebut; ++r)
    {
        if (profils[r] == profilFin && r + 1 < n && profils[r + 1] > profilDebut)
            signaleProfil(r, "milieu");
        traceCases(r, lignes[r]);
        elimineSousDiagonale(lignes[r - 1], lignes[r]);
        tracePivot(lignes[r]);
    }
    return r - 1;
}

// Back substitution from row l up to row f; false when a pivot cannot be divided by.
// A pivot or entry that is not finite means the continuants overflowed (or the rows held an
// infinity or a NaN): dividing on would only spread inf and NaN into a "solved" answer, so the
// sub-system is given up as unsolvable. No denominator vanished there, hence no message here.
bool remonteSousSysteme(const LigneTriDiag* lignes, int f, int l, double* inconnues)
{
    for (int r = l; r >= f; --r)
    {
        const LigneTriDiag& ligne = lignes[r];
        if (estNul(ligne.case2))
        {
            std::printf("Annulation de denominateur a la ligne %d\n", r);
            return false;
        }
        const double numerateur = r == l ? ligne.case4 : ligne.case4 - ligne.case3 * inconnues[r + 1];
        inconnues[r] = numerateur / ligne.case2;
        if (!std::isfinite(ligne.case2) || !std::isfinite(inconnues[r]))
            return false;
    }
    return true;
}

void remplitIrresoluble(int f, int l, double* inconnues)
{
    for (int r = f; r <= l; ++r)
        inconnues[r] = valeurIrresoluble;
}

// Traces, reduces and solves the sub-system whose first row is f. Returns its last row;
// *resolu becomes false when it could not be solved, its entries then holding valeurIrresoluble.
int resoudSousSysteme(int n, LigneTriDiag* lignes, const int* profils, int f, double* inconnues, bool* resolu)
{
    std::printf("Sous-systeme :\n");
    traceCases(f, lignes[f]);
    tracePivot(lignes[f]);
    if (profils[f] != profilDebut)
        signaleProfil(f, "debut");
    const int l = descendSousSysteme(n, lignes, profils, f);
    if (profils[l] != profilFin)
        signaleProfil(l, "fin");
    *resolu = remonteSousSysteme(lignes, f, l, inconnues);
    if (!*resolu)
    {
        std::printf("Fonction resoudSysTriDiag : Attention, un des sous-systemes n'est pas resoluble.\n");
        remplitIrresoluble(f, l, inconnues);
    }
    return l;
}
} // namespace

void initResolveur(double nouvelleTolerance, double nouvelleValeur)
{
    toleranceAnnulation = nouvelleTolerance;
    valeurIrresoluble = nouvelleValeur;
}

// Gaussian elimination with partial pivoting restricted to vanishing pivots, then back
// substitution. See Golub & Van Loan, Matrix Computations, 4th ed., algorithms 3.1.2 and 3.4.1;
// unlike 3.4.1 a row is exchanged only when the diagonal entry counts as zero.
namespace
{
// Gaussian elimination, a row exchanged only where a pivot counts as zero by `nul`.
template <typename Nul>
int resousAvec(int taille, double* matrice, double* inconnues, Nul nul)
{
    if (taille < 1)
    {
        std::fprintf(stderr,
                     "Fonction resoudSys: La taille du systeme donnee en argument (%ld) n'est pas valide.\n",
                     static_cast<long>(taille));
        return -1;
    }
    const int n = taille;
    for (int i = 0; i + 1 < n; ++i)
    {
        if (nul(element(matrice, n + 1, i, i)))
        {
            double meilleur = 0.0;
            const int ligne = chercheLignePivot(n, matrice, i, &meilleur);
            if (nul(meilleur))
            {
                std::fprintf(
                    stderr,
                    "Fonction resoudSys: Echec du pivot partiel a la ligne %ld, le systeme n'est pas "
                    "resolu.\nAttention, le systeme n'est plus utilisable.\n",
                    static_cast<long>(i));
                return -1;
            }
            echangeLignes(n, n + 1, matrice, i, ligne, i, n + 1);
        }
        elimineSousPivot(n, matrice, i);
    }
    if (nul(element(matrice, n + 1, n - 1, n - 1)))
    {
        std::fprintf(stderr, "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
                             "resolu.\nAttention, le systeme n'est plus utilisable.\n");
        return -1;
    }
    remonte(n, matrice, inconnues);
    return 0;
}
} // namespace

int resoudSys(int taille, double* matrice, double* inconnues)
{
    return resousAvec(taille, matrice, inconnues, estNul);
}

double seuilAnnulation(double tolerance)
{
    return std::pow(10.0, -tolerance);
}

int resoudSysSeuil(int taille, double* matrice, double* inconnues, double seuil)
{
    // Written as doubleNul writes it, so that a NaN never counts as zero.
    return resousAvec(taille, matrice, inconnues,
                      [seuil](double valeur) { return seuil > std::fabs(valeur); });
}

int echangeLignes(int nombreLignes, int nombreColonnes, double* matrice, int ligne1, int ligne2,
                  int departEchange, int finEchange)
{
    // Negative indices are rejected with the same messages as indices past the end.
    if (ligne1 < 0 || ligne1 >= nombreLignes)
    {
        std::fprintf(stderr,
                     "Fonction echangeLignes: argument non valide, ligne1 designe un indice hors de la "
                     "matrice.\n");
        return -1;
    }
    if (ligne2 < 0 || ligne2 >= nombreLignes)
    {
        std::fprintf(stderr,
                     "Fonction echangeLignes: argument non valide, ligne2 designe un indice hors de la "
                     "matrice.\n");
        return -1;
    }
    if (departEchange < 0 || departEchange >= nombreColonnes)
    {
        std::fprintf(stderr,
                     "Fonction echangeLignes: argument non valide, departEchange designe un indice hors de "
                     "la matrice.\n");
        return -1;
    }
    if (finEchange > nombreColonnes)
    {
        std::fprintf(stderr,
                     "Fonction echangeLignes: argument non valide, finEchange excede le nombre de colonnes "
                     "de la matrice.\n");
        return -1;
    }
    double* a = &element(matrice, nombreColonnes, ligne1, 0);
    double* b = &element(matrice, nombreColonnes, ligne2, 0);
    for (int c = departEchange; c < finEchange; ++c)
    {
        const double t = a[c];
        a[c] = b[c];
        b[c] = t;
    }
    return 0;
}

// Each sub-system is solved on its own by elimination without division, scaling each row by
// the previous pivot, then by back substitution; compare the usual division form (the Thomas
// algorithm) in Golub & Van Loan, Matrix Computations, section 4.3 on banded systems.
// No row is exchanged, so a vanishing leading determinant makes the sub-system unsolvable
// even when the sub-system itself is regular.
int resoudSysTriDiag(int taille, LigneTriDiag* lignes, const int* profils, double* inconnues)
{
    std::printf("Resolution du systeme tri-diagonal..\n");
    if (taille <= 0)
    {
        std::fprintf(stderr,
                     "Fonction resoudSysTriDiag : La taille de la matrice donnee en argument (%ld) n'est pas "
                     "valide.\n",
                     static_cast<long>(taille));
        return -1;
    }
    bool toutResolu = true;
    for (int r = 0; r < taille; ++r)
    {
        if (profils[r] == profilHors)
        {
            inconnues[r] = 0.0;
            continue;
        }
        bool resolu = true;
        r = resoudSousSysteme(taille, lignes, profils, r, inconnues, &resolu);
        toutResolu = toutResolu && resolu;
    }
    return toutResolu ? 0 : -1;
}
