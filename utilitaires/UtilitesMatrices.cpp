#include "UtilitesMatrices.h"

#include "UtilitesVariees.h"

#include <cmath>   // std::fabs
#include <cstddef> // std::ptrdiff_t
#include <cstdio>  // std::fprintf

namespace
{
double toleranceAnnulation = 8.0; // decimal exponent k: |v| < 10^-k counts as zero
[[maybe_unused]] double valeurIrresoluble = 0.0;   // fill of the solution of an unsolvable tridiagonal sub-system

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
} // namespace

void initResolveur(double nouvelleTolerance, double nouvelleValeur)
{
    toleranceAnnulation = nouvelleTolerance;
    valeurIrresoluble = nouvelleValeur;
}

// Gaussian elimination with partial pivoting restricted to vanishing pivots, then back
// substitution. See Golub & Van Loan, Matrix Computations, 4th ed., algorithms 3.1.2 and 3.4.1;
// unlike 3.4.1 a row is exchanged only when the diagonal entry counts as zero.
int resoudSys(int taille, double* matrice, double* inconnues)
{
    if (taille < 1)
    {
        std::fprintf(stderr, "Fonction resoudSys: La taille du systeme donnee en argument (%ld) n'est pas valide.\n",
                     static_cast<long>(taille));
        return -1;
    }
    const int n = taille;
    for (int i = 0; i + 1 < n; ++i)
    {
        if (estNul(element(matrice, n + 1, i, i)))
        {
            double meilleur = 0.0;
            const int ligne = chercheLignePivot(n, matrice, i, &meilleur);
            if (estNul(meilleur))
            {
                std::fprintf(stderr,
                             "Fonction resoudSys: Echec du pivot partiel a la ligne %ld, le systeme n'est pas "
                             "resolu.\nAttention, le systeme n'est plus utilisable.\n",
                             static_cast<long>(i));
                return -1;
            }
            echangeLignes(n, n + 1, matrice, i, ligne, i, n + 1);
        }
        elimineSousPivot(n, matrice, i);
    }
    if (estNul(element(matrice, n + 1, n - 1, n - 1)))
    {
        std::fprintf(stderr, "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
                             "resolu.\nAttention, le systeme n'est plus utilisable.\n");
        return -1;
    }
    remonte(n, matrice, inconnues);
    return 0;
}

int echangeLignes(int nombreLignes, int nombreColonnes, double* matrice, int ligne1, int ligne2, int departEchange,
                  int finEchange)
{
    // Negative indices are rejected with the same messages as indices past the end.
    if (ligne1 < 0 || ligne1 >= nombreLignes)
    {
        std::fprintf(stderr, "Fonction echangeLignes: argument non valide, ligne1 designe un indice hors de la "
                             "matrice.\n");
        return -1;
    }
    if (ligne2 < 0 || ligne2 >= nombreLignes)
    {
        std::fprintf(stderr, "Fonction echangeLignes: argument non valide, ligne2 designe un indice hors de la "
                             "matrice.\n");
        return -1;
    }
    if (departEchange < 0 || departEchange >= nombreColonnes)
    {
        std::fprintf(stderr, "Fonction echangeLignes: argument non valide, departEchange designe un indice hors de "
                             "la matrice.\n");
        return -1;
    }
    if (finEchange > nombreColonnes)
    {
        std::fprintf(stderr, "Fonction echangeLignes: argument non valide, finEchange excede le nombre de colonnes "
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
