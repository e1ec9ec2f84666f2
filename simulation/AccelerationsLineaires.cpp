// Angular accelerations of the chain through the tensions of its rods, in O(N).
//
// Derivation, for N unit masses on rods of unit length, g being gravity over the rod length.
// Rods are numbered 0 .. N-1 from the pivot; rod i joins mass i-1 to mass i (mass -1 is the
// pivot, fixed). With u_i = (cos th_i, sin th_i) the direction of rod i and
// n_i = (-sin th_i, cos th_i) its normal, the position of mass i is r_i = u_0 + ... + u_i, so
//     r_i'' - r_(i-1)'' = u_i'' = al_i n_i - om_i^2 u_i                      (1)
// Let T_i be the tension of rod i (positive when it pulls its two ends together), T_N = 0.
// Rod i pulls mass i by -T_i u_i and mass i-1 by +T_i u_i; Newton's law for mass i reads
//     r_i'' = -T_i u_i + T_(i+1) u_(i+1) - g e_y                              (2)
// Put (2) into (1), the pivot having no acceleration:
//     i = 0:  u_0'' = -T_0 u_0 + T_1 u_1 - g e_y
//     i > 0:  u_i'' = T_(i-1) u_(i-1) - 2 T_i u_i + T_(i+1) u_(i+1)          (gravity cancels)
// With u_i . u_j = cos(th_j - th_i) and n_i . u_j = sin(th_j - th_i), the component along u_i
// gives one tridiagonal equation per rod in the tensions (written with the sign that makes the
// matrix positive definite, c_i = cos(th_(i+1) - th_i)):
//     T_0 - c_0 T_1                         = om_0^2 - g sin th_0
//     -c_(i-1) T_(i-1) + 2 T_i - c_i T_(i+1) = om_i^2                         (c_(N-1) T_N = 0)
// and the component along n_i gives the accelerations, s_i = sin(th_(i+1) - th_i):
//     al_0 = -g cos th_0 + T_1 s_0
//     al_i = -T_(i-1) s_(i-1) + T_(i+1) s_i                                   (T_N = 0)
// For N = 1 this is al_0 = -g cos th_0.
//
// An external force F on mass k (the hand of saisitMasse) adds F to r_k'' in (2), hence F to
// u_k'' and, mass k being the start of rod k + 1, -F to u_(k+1)'' (when k < N - 1). Write f_i for
// that term of u_i'' (F at i = k, -F at i = k + 1, 0 elsewhere): the tensions' equation of rod i
// gains f_i . u_i on its right-hand side (u_i'' . u_i = -om_i^2 with the force on the other side),
// and its acceleration gains f_i . n_i.
//
// The tridiagonal system is solved by plain elimination without pivoting (the Thomas
// algorithm; Golub & Van Loan, Matrix Computations, section 4.3.6). No pivoting is needed: the
// pivots are q_0 = 1 and q_i = 2 - c_(i-1)^2 / q_(i-1), so by induction every pivot lies in
// [1, 2] whatever the angles, and the elimination is as stable as it gets (the matrix is
// diagonally dominant). A straight or folded chain gives q_i = 1 throughout. LAPACK's dgtsv
// (elimination with partial pivoting) and dptsv (L D L^T of a positive definite tridiagonal
// matrix) are no faster on this system (bench/banc_chaines.cpp, docs/performance.md): they
// need the matrix stored whole and overwrite it, so a step would have to fill it again; they
// test every pivot; and each call goes through the library's argument checks. The elimination
// here knows the diagonal, needs no test, and keeps divisions off its critical path.
//
// Cost of one evaluation: N cos and N sin (one pair per rod, of th_0 and of the differences of
// neighbours; the compiler computes each pair with one sincos call), N - 1 divisions and about
// 15 N other operations. The trigonometry takes about half of the time.

#include "AccelerationsLineaires.h"

#include "ArithmetiqueFil.h" // sinusCosinusFil

namespace
{
// Scratch of one evaluation, four runs of n doubles in one block:
//     cosinus[i] = c_i, sinus[i] = s_i (i < n-1; entry n-1 holds cos th_0, sin th_0)
//     pivots[i]  = 1 / q_i
//     tensions[i]: the right-hand side, eliminated, then T_i
// cosinus[i] becomes c_i / q_i during the elimination, after its last use as c_i.
struct Brouillon
{
    double* cosinus;
    double* sinus;
    double* pivots;
    double* tensions;
};

Brouillon decoupeBrouillon(int n, double* brouillon)
{
    return {brouillon, brouillon + n, brouillon + 2 * n, brouillon + 3 * n};
}

// An external force F = (fx, fy) on mass k (calculAccelerationsLineairesTirees), and the
// directions of the rods that it pulls: rod k by F, rod k + 1 (when there is one) by -F.
struct Traction
{
    int k;
    double fx;
    double fy;
    double ck, sk; // cos th_k, sin th_k
    double cs, ss; // cos th_(k+1), sin th_(k+1), 0 when k = n - 1
};

// With `tiree`, also the directions of the rods that the force pulls. The kernels' variants with
// a force are their own functions, so that the free evaluation compiles as it did without them.
template <bool tiree = false>
void calculeTrigonometrie(int n, const double* angles, const Brouillon& b, [[maybe_unused]] Traction* f = nullptr)
{
    for (int i = 0; i + 1 < n; ++i)
    {
        const SinusCosinus d = sinusCosinusFil(angles[i + 1] - angles[i]);
        b.cosinus[i] = d.cosinus;
        b.sinus[i] = d.sinus;
    }
    const SinusCosinus premier = sinusCosinusFil(angles[0]);
    b.cosinus[n - 1] = premier.cosinus;
    b.sinus[n - 1] = premier.sinus;
    if constexpr (tiree)
    {
        const SinusCosinus k = sinusCosinusFil(angles[f->k]);
        f->ck = k.cosinus;
        f->sk = k.sinus;
        const bool suivante = f->k + 1 < n;
        const SinusCosinus s = suivante ? sinusCosinusFil(angles[f->k + 1]) : SinusCosinus{0.0, 0.0};
        f->cs = s.cosinus;
        f->ss = s.sinus;
    }
}

// Forward elimination and back substitution of the tensions' system. The pivots come from the
// leading determinants D_i = q_0 ... q_i, which follow the three-term recurrence
//     D_(-1) = D_0 = 1,   D_i = 2 D_(i-1) - c_(i-1)^2 D_(i-2),   1 / q_i = D_(i-1) / D_i,
// so that no division lies on the chain of dependent operations: each row waits for one
// addition and one subtraction instead of a division. Since 1 <= q_i <= 2, D_i grows by at
// most a factor 2 a row and never shrinks; scaling D_(i-1) and D_i by the same power of two
// now and then keeps them finite without changing their ratio.
// The eliminated row i reads T_i = y_i / q_i + (c_i / q_i) T_(i+1): the forward pass keeps
// 1 / q_i in pivots, y_i in tensions and c_i / q_i in place of c_i.
// With `tiree`, the right-hand sides of rows k and k + 1 gain the force's terms f_i . u_i.
template <bool tiree = false>
void resoudTensions(int n, double gravite, const double* vitessesAngulaires, const Brouillon& b,
                    [[maybe_unused]] const Traction* f = nullptr)
{
    [[maybe_unused]] int k = 0;
    [[maybe_unused]] double supplement0 = 0.0, supplement1 = 0.0;
    if constexpr (tiree)
    {
        k = f->k;
        supplement0 = f->fx * f->ck + f->fy * f->sk;
        supplement1 = -(f->fx * f->cs + f->fy * f->ss);
    }
    constexpr double grand = 0x1p500;
    constexpr double reduction = 0x1p-500;
    double* c = b.cosinus;
    double* t = b.tensions;
    double* p = b.pivots;
    p[0] = 1.0;
    t[0] = vitessesAngulaires[0] * vitessesAngulaires[0] - gravite * b.sinus[n - 1];
    if constexpr (tiree)
        t[0] = t[0] + (k == 0 ? supplement0 : 0.0);
    double avant = 1.0; // D_(i-2)
    double dernier = 1.0; // D_(i-1)
    for (int i = 1; i < n; ++i)
    {
        const double ci = c[i - 1];
        double d = 2.0 * dernier - ci * ci * avant;
        if (d > grand)
        {
            d = d * reduction;
            dernier = dernier * reduction;
        }
        p[i] = dernier / d;
        avant = dernier;
        dernier = d;
        c[i - 1] = ci * p[i - 1];
        t[i] = vitessesAngulaires[i] * vitessesAngulaires[i] + c[i - 1] * t[i - 1];
        if constexpr (tiree)
            t[i] = t[i] + (i == k ? supplement0 : i == k + 1 ? supplement1 : 0.0);
    }
    t[n - 1] = t[n - 1] * p[n - 1];
    for (int i = n - 2; i >= 0; --i)
        t[i] = t[i] * p[i] + c[i] * t[i + 1];
}

void deduitAccelerations(int n, double gravite, const Brouillon& b, double* accelerations)
{
    const double* s = b.sinus;
    const double* t = b.tensions;
    accelerations[0] = -gravite * b.cosinus[n - 1];
    if (n == 1)
        return;
    accelerations[0] = accelerations[0] + t[1] * s[0];
    for (int i = 1; i + 1 < n; ++i)
        accelerations[i] = t[i + 1] * s[i] - t[i - 1] * s[i - 1];
    accelerations[n - 1] = -t[n - 2] * s[n - 2];
}
} // namespace

int calculAccelerationsLineaires(int n, double gravite, const double* angles, const double* vitessesAngulaires,
                                 double* accelerations, double* brouillon)
{
    if (n < 1)
        return -1;
    const Brouillon b = decoupeBrouillon(n, brouillon);
    calculeTrigonometrie(n, angles, b);
    resoudTensions(n, gravite, vitessesAngulaires, b);
    deduitAccelerations(n, gravite, b, accelerations);
    return 0;
}

int calculAccelerationsLineairesTirees(int n, double gravite, const double* angles, const double* vitessesAngulaires,
                                       int masse, double fx, double fy, double* accelerations, double* brouillon)
{
    if (n < 1)
        return -1;
    const Brouillon b = decoupeBrouillon(n, brouillon);
    Traction f{masse, fx, fy, 0.0, 0.0, 0.0, 0.0};
    calculeTrigonometrie<true>(n, angles, b, &f);
    resoudTensions<true>(n, gravite, vitessesAngulaires, b, &f);
    // deduitAccelerations's rows, rods k and k + 1 gaining the force's terms f_i . n_i.
    const double* sinus = b.sinus;
    const double* t = b.tensions;
    for (int i = 0; i < n; ++i)
    {
        double acceleration = i == 0 ? -gravite * b.cosinus[n - 1] : 0.0;
        if (i + 1 < n)
            acceleration += t[i + 1] * sinus[i];
        if (i > 0)
            acceleration -= t[i - 1] * sinus[i - 1];
        if (i == f.k)
            acceleration += f.fy * f.ck - f.fx * f.sk;
        else if (i == f.k + 1)
            acceleration -= f.fy * f.cs - f.fx * f.ss;
        accelerations[i] = acceleration;
    }
    return 0;
}
