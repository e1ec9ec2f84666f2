#pragma once

// Linear solvers and their shared settings.
//
// Augmented matrix layout used throughout: n rows of n + 1 doubles in one row-major block,
// entry (r, c) at flat index r * (n + 1) + c, the last column holding the right-hand side.
//
//     A[0][0]   A[0][1]   ... A[0][n-1]   | A[0][n]
//     A[1][0]   A[1][1]   ... A[1][n-1]   | A[1][n]
//     ...
//     A[n-1][0] A[n-1][1] ... A[n-1][n-1] | A[n-1][n]

// Sets the zero-test exponent (a value v counts as zero when |v| < 10^-nouvelleTolerance)
// and the value written into the solution of an unsolvable tridiagonal sub-system.
// Start values: exponent 8.0, fill value 0.0.
void initResolveur(double nouvelleTolerance, double nouvelleValeur);

// Solves the n x (n + 1) augmented system in place by Gaussian elimination, exchanging rows
// only when a diagonal entry counts as zero. Writes inconnues only on success.
// Returns 0 when solved, -1 otherwise (with a message on the standard error stream).
int resoudSys(int taille, double* matrice, double* inconnues);

// The zero test's threshold for the decimal exponent k: 10^-k, the very double that resoudSys's
// test compares with.
double seuilAnnulation(double tolerance);

// resoudSys's elimination, answer and messages with the caller's own zero test, |v| < seuil,
// instead of initResolveur's setting: solves of different tolerances coexist in one process.
int resoudSysSeuil(int taille, double* matrice, double* inconnues, double seuil);

// Exchanges rows ligne1 and ligne2 of a nombreLignes x nombreColonnes row-major block over
// the columns [departEchange, finEchange). Returns 0, or -1 with a message when an index
// lies outside the matrix.
int echangeLignes(int nombreLignes, int nombreColonnes, double* matrice, int ligne1, int ligne2,
                  int departEchange, int finEchange);

// One row r of a tridiagonal sub-system:
//     case1 * x[r-1] + case2 * x[r] + case3 * x[r+1] = case4
struct LigneTriDiag
{
    double case1; // sub-diagonal coefficient
    double case2; // diagonal coefficient; the row's pivot after the forward pass
    double case3; // super-diagonal coefficient
    double case4; // right-hand side
};

// Solves the independent tridiagonal sub-systems marked by the profile codes
// (0 outside, 1 first row, 2 middle row, 3 last row), tracing every row on the standard
// output stream. Returns 0 when every sub-system was solved, -1 otherwise.
int resoudSysTriDiag(int taille, LigneTriDiag* lignes, const int* profils, double* inconnues);
