// RATTLE for the chain, and its fourth-order composition.
//
// The method (Andersen, "Rattle: a velocity version of the Shake algorithm for molecular dynamics
// calculations", J. Comput. Phys. 52, 1983; Hairer, Lubich & Wanner, Geometric Numerical
// Integration, 2nd ed., section VII.1.4, algorithm (1.26)). With unit masses, the force -grad U
// (gravity) and the constraints g(q) = 0 of gradient G(q), one step of h reads
//     p(n+1/2) = p(n) - h/2 (grad U(q(n)) + G(q(n))^T lambda)
//     q(n+1)   = q(n) + h p(n+1/2),                0 = g(q(n+1))
//     p(n+1)   = p(n+1/2) - h/2 (grad U(q(n+1)) + G(q(n+1))^T mu),   0 = G(q(n+1)) p(n+1)
// It is symplectic and symmetric, of order 2, and keeps the constraints exactly: the energy
// oscillates in a band of width O(h^2) and does not drift (ibid., section IX.8).
//
// The chain. Rod i is the vector d_i = r_i - r_(i-1) from mass i-1 to mass i (r_(-1) the pivot at
// the origin), w_i = d_i' its velocity, and the constraints are g_i = (|d_i|^2 - 1) / 2 = 0. Rod i
// pulls mass i by -T_i d_i and mass i-1 by +T_i d_i (T_i its tension, T_N = 0), so that, gravity
// acting alike on both ends of every rod but the first,
//     d_0'' = -T_0 d_0 + T_1 d_1 - g e_y
//     d_i'' = T_(i-1) d_(i-1) - 2 T_i d_i + T_(i+1) d_(i+1)                     (i > 0)
// (AccelerationsLineaires.cpp derives the same from Newton's law). Write
//     F(s; D)_i = s_(i-1) D_(i-1) - c_i s_i D_i + s_(i+1) D_(i+1),   c_0 = 1, c_i = 2 (i > 0).
// RATTLE's multipliers are then h^2/2 times the tensions in the position phase (s = sigma) and
// h/2 times them in the velocity phase (s = nu); with D = d(n) and the predictor
//     p_i = d_i + h w_i - [i = 0] h^2/2 g e_y,
// the position phase asks for sigma such that e = p + F(sigma; d(n)) has |e_i| = 1 for every i,
// N equations in N unknowns, each coupling a rod to its two neighbours. Newton's method on
// G_i(sigma) = (|e_i|^2 - 1) / 2 has the tridiagonal Jacobian
//     dG_i/dsigma_(i-1) = e_i . d_(i-1),   dG_i/dsigma_i = -c_i e_i . d_i,   dG_i/dsigma_(i+1) = e_i . d_(i+1),
// which costs O(N) to build and to solve; the code iterates on the tensions themselves, sigma =
// h^2/2 T. It starts from the tensions that the previous step ended with, within O(h^2) of the
// answer, and converges quadratically: one iteration brings every |e_i| to 1 within `tolerance`,
// and near rest the previous tensions do already (pasSimple). Then d(n+1) = e and
//     q_i = w_i + F(sigma; d(n))_i / h - [i = 0] h g e_y,      w(n+1) = q + F(nu; d(n+1)),
// where the velocity constraints d_i . w_i = 0 are linear in nu: the symmetric tridiagonal system
//     (d_i . d_(i-1)) nu_(i-1) - c_i |d_i|^2 nu_i + (d_i . d_(i+1)) nu_(i+1) = -d_i . q_i
// (d = d(n+1)), solved once. Its nu gives the tensions at the end of the step, T = 2 nu / h,
// which the next step starts from.
//
// Both tridiagonal systems are solved by elimination without pivoting (the Thomas algorithm;
// Golub & Van Loan, Matrix Computations, 4th ed., section 4.3.6; Elimination below keeps the
// divisions off its chain of dependent operations). The velocity system is minus
// the matrix of the tensions' system of AccelerationsLineaires.cpp, whose pivots lie in [1, 2]
// whatever the angles; the Newton matrix differs from it by O(h |w|), so that its pivots stay
// away from 0 as long as no rod turns by a large fraction of a right angle in one step, which a
// step that holds the chain near rest never asks. The free end of a long chain falling from the
// horizontal whips round, though, far faster than the rest of the chain swings, and the rods
// near it pull hard: a rod of tension T is locally an oscillator of angular frequency up to
// 2 sqrt(T) (sqrt(4 N g) at the pivot of a chain at rest), which Stormer-Verlet, hence RATTLE,
// holds only while 2 sqrt(T) h < 2 (its triple jump while it is under 1.57). A step at which the
// tensions the state starts with pass that is taken as k RATTLE steps of h / k, k the smallest
// power of two that keeps it under, and a step whose Newton iterations do not converge within
// `iterationsMax` is taken again with twice as many parts, up to `subdivisionsMax`; only then
// does the step fail, the state untouched. Each part is a symplectic, symmetric RATTLE step of an
// exact fraction of h, but a step that changes with the state is not: the energy then moves a
// little at each whip instead of staying in its band. (Subdividing as soon as a rod turns fast,
// for accuracy, was tried: the more often steps change, the more the energy moves.) With fil's
// default step, a chain near rest or swinging gently never subdivides.
//
// No trigonometry: the step is products and sums, a division per row and system; near rest, about
// 10 ns per rod on this machine (docs/performance.md), against 75 for classic RK4. The angles
// that the rest of the program reads are atan2(y, x) plus each rod's whole turns, counted at
// every step as the rod crosses the negative x axis, and read only when asked.
//
// The hand (saisitMasse): a force F(q, v) = -K (r_k - c) - C v_k on mass k, which depends on the
// velocity through its damping. It enters RATTLE as any force does, as half kicks at both ends
// of the step (ibid., section VII.1.4, the forces kept apart from the constraints):
//     p(n+1/2) = p(n) + h/2 (f(q(n), p(n)) - G(q(n))^T lambda)
//     p(n+1)   = p(n+1/2) + h/2 (f(q(n+1), p(n+1)) - G(q(n+1))^T mu),   G(q(n+1)) p(n+1) = 0
// the velocity taken at p(n) in the first half and at p(n+1) in the second, so that the step is
// still its own adjoint (symmetric: the triple jump keeps its order 4), though no longer
// symplectic. The first half kick goes into the start's velocities before the plain step: its
// position phase's multipliers take up the kick's part along the rods, as they do gravity's. The
// second, implicit in p(n+1), is solved exactly after the plain step, whose velocities w are
// tangent already: the kick changes them by the projection P onto the tangent space of an
// impulse a on mass k, so that mass k's final velocity u solves the 2 x 2 system
//     u = v_k + M (a0 - b u),   a0 = -h/2 K (r_k - c),   b = h/2 C,   a = a0 - b u
// where M is P's block at mass k (mass k's velocity change for a unit impulse on it, along x and
// along y). P of an impulse on mass k (rod k gains it, rod k + 1 loses it) is the impulse plus
// F(nu; d), nu solving the velocity phase's tridiagonal system with right-hand side -d_i . a_i:
// one solve for x and one for y, in O(N). The multipliers of the kick add nu / (h/2) to the
// tensions. The hand's work W, of derivative F . v_k, is kicked alike: h/2 F . v_k at each end,
// the trapezoidal rule, of order 2 (and 4 within the triple jump, a symmetric composition).
//
// Fourth order: Yoshida's triple jump (H. Yoshida, "Construction of higher order symplectic
// integrators", Phys. Lett. A 150, 1990; Hairer, Lubich & Wanner, section II.4, example 4.2):
// RATTLE steps of gamma_1 h, gamma_2 h, gamma_1 h with gamma_1 = 1 / (2 - 2^(1/3)) and
// gamma_2 = -2^(1/3) / (2 - 2^(1/3)), so that 2 gamma_1 + gamma_2 = 1. Symmetric and symplectic,
// as a composition of symmetric symplectic steps, of order 4; the middle step goes back in time.

#include "Rattle.h"

#include "ArithmetiqueFil.h"       // sinusCosinusFil, arcTangente2Fil
#include "ChaineReelle.h"          // a real pendulum's steps and its rods' multipliers
#include "OperationsIntegrateur.h" // operationsRattle, operationsRattle4
#include "StabiliteMatrices.h"     // croissanceRattle, croissanceRattle4

#include <cmath>   // std::fabs, std::nearbyint, std::signbit
#include <cstdio>  // std::fprintf
#include <cstring> // std::memcpy

namespace
{
constexpr double deuxPi = 2 * pi; // the double nearest 2 pi
// |(|d|^2 - 1) / 2| at the end of the position phase: a rod's length is 1 within this, relative.
constexpr double tolerance = 1e-13;
// Newton iterations before a step is subdivided (from the previous tensions it takes one or two).
constexpr int iterationsMax = 8;
// Yoshida's triple jump.
constexpr double gamma1 = 1.0 / (2.0 - racineCubiqueDeux);
constexpr double gamma2 = 1.0 - 2.0 * gamma1;

long longueurTableau(int n)
{
    return static_cast<long>(n) + 2;
}

long taillEtat(int n)
{
    return 5 * longueurTableau(n);
}

// The chain's state, the step's result, one spare for a subdivided step, and one more for the
// triple jump's intermediate state.
int nombreEtats(Integrateur integrateur)
{
    return integrateur == Integrateur::Rattle4 ? 4 : 3;
}

// One state in 5 arrays of N + 2 doubles, each seen from its index 0.
EtatCartesien decoupeEtat(double* debut, int n)
{
    const long l = longueurTableau(n);
    return {debut + 1, debut + l + 1, debut + 2 * l + 1, debut + 3 * l + 1, debut + 4 * l + 1};
}

// The scratch of one step, arrays of N + 2 doubles seen from index 0, guards at -1 and N:
//     essai: the position phase's multipliers as tensions T (sigma = h^2/2 T); nu: the velocity
//         phase's, h/2 T
//     a, b: a tridiagonal system once eliminated, its unknowns given by x_i = a_i - b_i x_(i+1)
//     ecarts, diagonales, gauches, droites: the rows of Newton's system, G_i and the Jacobian's
//         entries (i, i), (i, i-1), (i, i+1); in the velocity phase ecarts holds |e_i|^2,
//         droites the product of the entries left and right of the diagonal, and seconds the
//         right-hand side.
// Each pass over the rows is either free of dependences from row to row, so that the compiler may
// take two or four rows at a time, or one of the eliminations' recurrences, as lean as can be.
struct Brouillon
{
    double* essai;
    double* nu;
    double* a;
    double* b;
    double* ecarts;
    double* diagonales;
    double* gauches;
    double* droites;
    double* seconds;
};
constexpr int tableauxBrouillon = 9;

// The RATTLE region of the block, after brouillonRattle's start:
//   | etats[0 .. k-1] | depart | tours | toursDepart | aussitot (1) | tensionMax (1) | essai | nu |
//   | a | b | ecarts | diagonales | gauches | droites | seconds |
struct Zones
{
    EtatCartesien etats[4];
    int nombreEtats;
    EtatCartesien depart;
    double* tours;
    double* toursDepart;
    // 1 when the last step's first guess held the rods already, so that the next tries it first
    // (0 otherwise): the order of the passes only, never their results.
    double* aussitot;
    double* tensionMax; // s^-2: the largest tension of the state, for the parts of its next step
    Brouillon brouillon;
};

Zones zonesDe(const Chaine* c)
{
    const int n = c->nMasses;
    Zones z{};
    double* suite = c->brouillonRattle;
    z.nombreEtats = nombreEtats(c->reglages.integrateur);
    for (int k = 0; k < z.nombreEtats; ++k, suite += taillEtat(n))
        z.etats[k] = decoupeEtat(suite, n);
    z.depart = decoupeEtat(suite, n);
    suite += taillEtat(n);
    z.tours = suite;
    z.toursDepart = suite + n;
    z.aussitot = suite + 2 * n;
    z.tensionMax = suite + 2 * n + 1;
    suite += 2 * n + 2;
    double* tableaux[tableauxBrouillon];
    for (double*& t : tableaux)
    {
        t = suite + 1;
        suite += longueurTableau(n);
    }
    z.brouillon = Brouillon{tableaux[0], tableaux[1], tableaux[2], tableaux[3], tableaux[4],
                            tableaux[5], tableaux[6], tableaux[7], tableaux[8]};
    return z;
}

// A state of the region other than the given ones.
EtatCartesien autreEtat(const Zones& z, const double* pris1, const double* pris2, const double* pris3)
{
    for (int k = 0; k < z.nombreEtats; ++k)
        if (z.etats[k].x != pris1 && z.etats[k].x != pris2 && z.etats[k].x != pris3)
            return z.etats[k];
    return z.etats[0]; // not reached: there is always one more state than the step holds
}

void copieEtat(int n, const EtatCartesien& de, const EtatCartesien& vers)
{
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(n);
    std::memcpy(vers.x, de.x, octets);
    std::memcpy(vers.y, de.y, octets);
    std::memcpy(vers.vx, de.vx, octets);
    std::memcpy(vers.vy, de.vy, octets);
    std::memcpy(vers.tensions, de.tensions, octets);
}

// The elimination of a tridiagonal system row by row, without a division on the chain of
// dependent operations: the pivots q_i = D_i / D_(i-1) come from the leading determinants, which
// follow D_i = diag_i D_(i-1) - (low_i up_(i-1)) D_(i-2) (D_(-1) = 1, D_0 = diag_0), each row
// waiting for a product and a difference of the row before rather than for a division; the
// divisions 1 / q_i = D_(i-1) / D_i are off that chain. The determinants are scaled back by a
// power of two, both at once, before they overflow (their ratio unchanged). They never shrink
// much: the velocity system is minus the tensions' matrix, whose pivots lie in [1, 2] in
// magnitude, and Newton's differs from it by O(h |w|); a Jacobian far enough from it for a
// pivot to vanish gives a NaN, and a step whose Newton iterations fail.
// The right-hand side follows z_i = rhs_i - (low_i / q_(i-1)) z_(i-1), and the system's solution
// x_i = z_i / q_i - (up_i / q_i) x_(i+1) = a_i - b_i x_(i+1). (The same scheme as
// AccelerationsLineaires.cpp's, for matrices whose pivots are not known to lie in [1, 2].)
struct Elimination
{
    double avant = 1.0;   // D_(i-2)
    double dernier = 1.0; // D_(i-1)
    double inverse = 0.0; // 1 / q_(i-1)
    double z = 0.0;       // z_(i-1)

    // Row i: its diagonal, its entry left of it times the previous row's right of it, and its
    // right-hand side. Returns 1 / q_i; z holds z_i.
    double ligne(double diagonale, double gaucheFoisDessus, double gauche, double second)
    {
        constexpr double grand = 0x1p400;
        constexpr double petit = 0x1p-400;
        double d = diagonale * dernier - gaucheFoisDessus * avant;
        if (std::fabs(d) > grand)
        {
            d = d * petit;
            dernier = dernier * petit;
        }
        const double nouvelle = dernier / d;
        z = second - gauche * inverse * z;
        avant = dernier;
        dernier = d;
        inverse = nouvelle;
        return nouvelle;
    }
};

// The rows of Newton's system at sigma: e = p + F(sigma; d), G_i = (|e_i|^2 - 1) / 2 and the
// Jacobian's entries. The arrays come as restricted parameters, which tells the compiler that
// they do not overlap, so that it takes several rows at a time.
void lignesNewton(int n, const double* __restrict x, const double* __restrict y, const double* __restrict vx,
                  const double* __restrict vy, const double* __restrict t, double h, double g,
                  double* __restrict ecarts, double* __restrict diagonales, double* __restrict gauches,
                  double* __restrict droites)
{
    const double h2 = h * h / 2;
    {
        // Row 0: c_0 = 1, and gravity.
        const double fx = h2 * (t[1] * x[1] - t[0] * x[0]);
        const double fy = h2 * (t[1] * y[1] - t[0] * y[0]);
        const double ex = x[0] + h * vx[0] + fx;
        const double ey = y[0] + h * vy[0] + fy - h * h / 2 * g;
        ecarts[0] = (ex * ex + ey * ey - 1.0) / 2;
        diagonales[0] = -(ex * x[0] + ey * y[0]);
        gauches[0] = 0.0;
        droites[0] = ex * x[1] + ey * y[1];
    }
    for (int i = 1; i < n; ++i)
    {
        const double fx = h2 * ((t[i - 1] * x[i - 1] + t[i + 1] * x[i + 1]) - 2.0 * (t[i] * x[i]));
        const double fy = h2 * ((t[i - 1] * y[i - 1] + t[i + 1] * y[i + 1]) - 2.0 * (t[i] * y[i]));
        const double ex = x[i] + h * vx[i] + fx;
        const double ey = y[i] + h * vy[i] + fy;
        ecarts[i] = (ex * ex + ey * ey - 1.0) / 2;
        diagonales[i] = -2.0 * (ex * x[i] + ey * y[i]);
        gauches[i] = ex * x[i - 1] + ey * y[i - 1];
        droites[i] = ex * x[i + 1] + ey * y[i + 1];
    }
}

// The same at the multipliers t (the start's tensions, or Newton's latest).
void lignesNewton(int n, const EtatCartesien& d, const double* t, double h, double g, const Brouillon& b)
{
    lignesNewton(n, d.x, d.y, d.vx, d.vy, t, h, g, b.ecarts, b.diagonales, b.gauches, b.droites);
}

// The forward elimination of Newton's system, for the tensions' correction: J delta = -G / (h^2/2),
// J the Jacobian in sigma. Returns the largest |G_i|.
double elimineNewton(int n, double h, const Brouillon& b)
{
    const double facteur = -2.0 / (h * h);
    Elimination elimination;
    double ecart = 0.0;
    double dessus = 0.0; // the previous row's entry right of its diagonal
    for (int i = 0; i < n; ++i)
    {
        const double r = b.ecarts[i];
        ecart = std::fabs(r) > ecart ? std::fabs(r) : ecart;
        const double gauche = b.gauches[i];
        const double inverse = elimination.ligne(b.diagonales[i], gauche * dessus, gauche, r * facteur);
        b.a[i] = elimination.z * inverse;
        b.b[i] = b.droites[i] * inverse;
        dessus = b.droites[i];
    }
    return ecart;
}

// Back substitution of Newton's system: the multipliers become `base` (the start's tensions, or
// the multipliers themselves) plus the correction.
void corrigeNewton(int n, const double* base, const Brouillon& b)
{
    double delta = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        delta = b.a[i] - b.b[i] * delta;
        b.essai[i] = base[i] + delta;
    }
}

// The velocity phase's rows: the new rod vectors e = p + F(sigma; d), q, |e_i|^2 and the
// right-hand side -e_i . q_i.
void lignesVitesses(int n, const double* __restrict x, const double* __restrict y, const double* __restrict vx,
                    const double* __restrict vy, const double* __restrict t, double h, double g,
                    double* __restrict ex, double* __restrict ey, double* __restrict qx, double* __restrict qy,
                    double* __restrict carres, double* __restrict seconds)
{
    const double h2 = h * h / 2;
    const double inverseH = 1.0 / h;
    {
        const double fx = h2 * (t[1] * x[1] - t[0] * x[0]);
        const double fy = h2 * (t[1] * y[1] - t[0] * y[0]);
        ex[0] = x[0] + h * vx[0] + fx;
        ey[0] = y[0] + h * vy[0] + fy - h * h / 2 * g;
        qx[0] = vx[0] + fx * inverseH;
        qy[0] = vy[0] + fy * inverseH - h * g;
        carres[0] = ex[0] * ex[0] + ey[0] * ey[0];
        seconds[0] = -(ex[0] * qx[0] + ey[0] * qy[0]);
    }
    for (int i = 1; i < n; ++i)
    {
        const double fx = h2 * ((t[i - 1] * x[i - 1] + t[i + 1] * x[i + 1]) - 2.0 * (t[i] * x[i]));
        const double fy = h2 * ((t[i - 1] * y[i - 1] + t[i + 1] * y[i + 1]) - 2.0 * (t[i] * y[i]));
        const double px = x[i] + h * vx[i] + fx;
        const double py = y[i] + h * vy[i] + fy;
        const double ux = vx[i] + fx * inverseH;
        const double uy = vy[i] + fy * inverseH;
        ex[i] = px;
        ey[i] = py;
        qx[i] = ux;
        qy[i] = uy;
        carres[i] = px * px + py * py;
        seconds[i] = -(px * ux + py * uy);
    }
}

// The velocity system's entries: each row's left of its diagonal, e_i . e_(i-1) (that right of it
// being the next row's), its square, and the diagonal, -c_i |e_i|^2.
void entreesVitesses(int n, const double* __restrict ex, const double* __restrict ey,
                     const double* __restrict carres, double* __restrict gauches, double* __restrict produits,
                     double* __restrict diagonales)
{
    diagonales[0] = -carres[0];
    gauches[0] = 0.0;
    produits[0] = 0.0;
    for (int i = 1; i < n; ++i)
    {
        const double gauche = ex[i] * ex[i - 1] + ey[i] * ey[i - 1];
        gauches[i] = gauche;
        produits[i] = gauche * gauche;
        diagonales[i] = -2.0 * carres[i];
    }
}

// The same at the multipliers t, into arrivee's arrays, and the velocity system's rows.
void lignesVitesses(int n, const EtatCartesien& d, const double* t, const EtatCartesien& arrivee, double h, double g,
                    const Brouillon& b)
{
    lignesVitesses(n, d.x, d.y, d.vx, d.vy, t, h, g, arrivee.x, arrivee.y, arrivee.vx, arrivee.vy, b.ecarts,
                   b.seconds);
    entreesVitesses(n, arrivee.x, arrivee.y, b.ecarts, b.gauches, b.droites, b.diagonales);
}

// The forward elimination of the velocity system, whose entry (i, i-1) = (i-1, i) is e_i . e_(i-1).
// Returns the largest residual of the rod lengths, so that a sigma that did not converge is
// caught here.
double elimineVitesses(int n, const Brouillon& b)
{
    Elimination elimination;
    double ecart = 0.0; // twice the largest residual
    for (int i = 0; i < n; ++i)
    {
        const double r = std::fabs(b.ecarts[i] - 1.0);
        ecart = r > ecart ? r : ecart;
        const double inversePrecedente = elimination.inverse;
        const double inverse = elimination.ligne(b.diagonales[i], b.droites[i], b.gauches[i], b.seconds[i]);
        b.a[i] = elimination.z * inverse;
        b.b[i - 1] = b.gauches[i] * inversePrecedente; // b[-1], a guard, is never read
    }
    b.b[n - 1] = 0.0;
    return ecart / 2;
}

// w = q + F(nu; e) and the tensions 2 nu / h.
void appliqueNu(int n, const double* __restrict ex, const double* __restrict ey, const double* __restrict nu,
                double h, double* __restrict wx, double* __restrict wy, double* __restrict tensions)
{
    const double deuxSurH = 2.0 / h;
    wx[0] = wx[0] + (nu[1] * ex[1] - nu[0] * ex[0]);
    wy[0] = wy[0] + (nu[1] * ey[1] - nu[0] * ey[0]);
    tensions[0] = nu[0] * deuxSurH;
    for (int i = 1; i < n; ++i)
    {
        wx[i] = wx[i] + ((nu[i - 1] * ex[i - 1] + nu[i + 1] * ex[i + 1]) - 2.0 * (nu[i] * ex[i]));
        wy[i] = wy[i] + ((nu[i - 1] * ey[i - 1] + nu[i + 1] * ey[i + 1]) - 2.0 * (nu[i] * ey[i]));
        tensions[i] = nu[i] * deuxSurH;
    }
}

// The velocity system's back substitution, then w = q + F(nu; e) and the tensions.
void finitVitesses(int n, const EtatCartesien& arrivee, double h, const Brouillon& b)
{
    double suivant = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        suivant = b.a[i] - b.b[i] * suivant;
        b.nu[i] = suivant;
    }
    appliqueNu(n, arrivee.x, arrivee.y, b.nu, h, arrivee.vx, arrivee.vy, arrivee.tensions);
}

// One RATTLE step of h (negative in the triple jump's middle step) from `depart` into `arrivee`.
// False when the rods' lengths could not be held: Newton did not converge, or met a NaN.
// Newton starts from the start's tensions. A chain near rest or swinging slowly keeps its
// tensions from step to step so closely that they hold the rods at once (in 95 to 100 % of the
// steps of the long chains near rest of the tests): then the step needs no Newton iteration at
// all, only the velocity phase, which checks the rods' lengths anyway. The step tries that
// first when the step before it held at once (*aussitot). Either order gives the same result to
// the last bit: the same passes run on the same multipliers.
bool pasSimple(int n, double g, double h, const EtatCartesien& depart, const EtatCartesien& arrivee,
               const Brouillon& b, double* aussitot)
{
    const double* multiplicateurs = depart.tensions;
    if (*aussitot != 0.0)
    {
        lignesVitesses(n, depart, multiplicateurs, arrivee, h, g, b);
        if (elimineVitesses(n, b) <= tolerance)
        {
            finitVitesses(n, arrivee, h, b);
            return true;
        }
    }
    lignesNewton(n, depart, multiplicateurs, h, g, b);
    double ecart = elimineNewton(n, h, b);
    *aussitot = ecart <= tolerance ? 1.0 : 0.0;
    for (int iteration = 0;; ++iteration)
    {
        if (!(ecart <= tolerance))
        {
            corrigeNewton(n, multiplicateurs, b);
            multiplicateurs = b.essai;
        }
        lignesVitesses(n, depart, multiplicateurs, arrivee, h, g, b);
        ecart = elimineVitesses(n, b);
        if (ecart <= tolerance)
            break;
        if (iteration == iterationsMax || !(ecart < 1.0))
            return false;
        lignesNewton(n, depart, multiplicateurs, h, g, b);
        ecart = elimineNewton(n, h, b);
    }
    finitVitesses(n, arrivee, h, b);
    return true;
}

// k RATTLE steps of h / k from `depart`, between `arrivee` and `reserve` in turn so that the last
// lands in `arrivee`.
bool pasEnParts(int n, double g, double h, int k, const EtatCartesien& depart, const EtatCartesien& arrivee,
                const EtatCartesien& reserve, const Brouillon& b, double* aussitot)
{
    const double part = h / k;
    const EtatCartesien* de = &depart;
    for (int j = 0; j < k; ++j)
    {
        const EtatCartesien* vers = (k - j) % 2 == 1 ? &arrivee : &reserve;
        if (!pasSimple(n, g, part, *de, *vers, b, aussitot))
            return false;
        de = vers;
    }
    return true;
}

// A RATTLE step of h in at least `parts` parts, subdivided further as long as its parts do not
// converge.
bool sousPas(int n, double g, double h, int parts, const EtatCartesien& depart, const EtatCartesien& arrivee,
             const EtatCartesien& reserve, const Zones& z)
{
    for (int k = parts; k <= subdivisionsMax; k *= 2)
        if (pasEnParts(n, g, h, k, depart, arrivee, reserve, z.brouillon, z.aussitot))
            return true;
    return false;
}

// The fewest parts, a power of two, that keep 2 sqrt(T) h under `stabilite` for the state's
// largest tension.
int partsPour(const Zones& z, double h, double stabilite)
{
    const double z0 = 2.0 * std::sqrt(std::fmax(*z.tensionMax, 0.0)) * std::fabs(h);
    int parts = 1;
    while (parts < subdivisionsMax && !(z0 < stabilite * parts))
        parts *= 2;
    return parts;
}

double tensionMaxDe(int n, const double* tensions)
{
    double plus = 0.0;
    for (int i = 0; i < n; ++i)
        plus = tensions[i] > plus ? tensions[i] : plus;
    return plus;
}

// The step's end: the angular velocities om_i = d_i x w_i (|d_i| = 1), whether one passed the
// threshold, the largest tension, and the whole turns of each rod: one more each time it turns
// counter-clockwise across the negative x axis (where atan2 jumps from pi to -pi: y changes sign,
// its sign bit telling -0 from +0 as atan2 does), one less clockwise. A step turns a rod by less
// than half a turn, so the cross product of its old and new vectors tells the way it turned.
bool termine(int n, const double* __restrict xAvant, const double* __restrict yAvant, const double* __restrict x,
             const double* __restrict y, const double* __restrict vx, const double* __restrict vy,
             const double* __restrict tensions, double seuil, double* __restrict vitesses, double* __restrict tours,
             double* tensionMax)
{
    bool emballement = false;
    double plus = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double om = x[i] * vy[i] - y[i] * vx[i];
        vitesses[i] = om;
        const double a = std::fabs(om);
        emballement = emballement | !(a <= seuil);
        plus = tensions[i] > plus ? tensions[i] : plus;
        if (std::signbit(yAvant[i]) != std::signbit(y[i]))
        {
            const double sens = xAvant[i] * y[i] - yAvant[i] * x[i];
            if (std::signbit(y[i]) && sens > 0.0)
                tours[i] = tours[i] + 1.0;
            else if (!std::signbit(y[i]) && sens < 0.0)
                tours[i] = tours[i] - 1.0;
        }
    }
    *tensionMax = plus;
    return emballement;
}

// A step whose Newton iterations did not bring the rods back to their lengths, even in smaller
// steps. The library says nothing itself: the program that runs the chain names the failure in
// its own words and language (fil: "the rods' lengths were not held").
IssuePas echoue(const char* /*fonction*/, long /*image*/)
{
    return IssuePas::Echec;
}

IssuePas conclut(Chaine* c, const Zones& z, const EtatCartesien& fin)
{
    const bool emballement = termine(c->nMasses, c->cartesien.x, c->cartesien.y, fin.x, fin.y, fin.vx, fin.vy,
                                     fin.tensions, c->reglages.seuilVitesse, c->vitesses, z.tours, z.tensionMax);
    c->cartesien = fin;
    c->anglesEnRetard = true;
    ++c->pasDepuisDepart;
    return emballement ? IssuePas::Emballement : IssuePas::Fait;
}

// The tensions of a state: with c_i = d_i . d_(i+1), the tridiagonal system of
// AccelerationsLineaires.cpp, |w_i|^2 standing for om_i^2 and y_0 for sin th_0,
//     T_0 - c_0 T_1 = |w_0|^2 - g y_0,   -c_(i-1) T_(i-1) + 2 T_i - c_i T_(i+1) = |w_i|^2.
void calculeTensions(int n, double g, const EtatCartesien& e, const Brouillon& b)
{
    Elimination elimination;
    for (int i = 0; i < n; ++i)
    {
        const double gauche = -(e.x[i] * e.x[i - 1] + e.y[i] * e.y[i - 1]);
        const double second = e.vx[i] * e.vx[i] + e.vy[i] * e.vy[i] - (i == 0 ? g * e.y[0] : 0.0);
        const double inversePrecedente = elimination.inverse;
        const double inverse = elimination.ligne(i == 0 ? 1.0 : 2.0, gauche * gauche, gauche, second);
        b.a[i] = elimination.z * inverse;
        if (i > 0)
            b.b[i - 1] = gauche * inversePrecedente;
    }
    b.b[n - 1] = 0.0;
    double suivant = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        suivant = b.a[i] - b.b[i] * suivant;
        e.tensions[i] = suivant;
    }
}

// The Cartesian state of angles and angular velocities, and the whole turns of each angle.
void placeAngles(const Chaine* c, const double* angles, const double* vitessesAngulaires, const EtatCartesien& e,
                 double* tours)
{
    for (int i = 0; i < c->nMasses; ++i)
    {
        const SinusCosinus a = sinusCosinusFil(angles[i]);
        const double cosinus = a.cosinus;
        const double sinus = a.sinus;
        e.x[i] = cosinus;
        e.y[i] = sinus;
        e.vx[i] = -vitessesAngulaires[i] * sinus;
        e.vy[i] = vitessesAngulaires[i] * cosinus;
        tours[i] = std::nearbyint((angles[i] - arcTangente2Fil(sinus, cosinus)) / deuxPi);
    }
}

// A real pendulum's rods are l_i u_i, their velocities l_i om_i n_i, and its `tensions` the
// constraints' multipliers (RattleReel.cpp), those of the general equations at the state.
void metALEchelle(const Chaine* c, const EtatCartesien& e, double t)
{
    for (int i = 0; i < c->nMasses; ++i)
    {
        const double l = c->longueurs[i];
        e.x[i] = l * e.x[i];
        e.y[i] = l * e.y[i];
        e.vx[i] = l * e.vx[i];
        e.vy[i] = l * e.vy[i];
    }
    multiplicateursReels(c, e, t);
}
} // namespace

long tailleRattle(Integrateur integrateur, int n)
{
    return (nombreEtats(integrateur) + 1) * taillEtat(n) + 2L * n + 2 + tableauxBrouillon * longueurTableau(n);
}

void repartitRattle(Chaine* c, double* debut)
{
    c->brouillonRattle = debut;
    for (long k = 0; k < tailleRattle(c->reglages.integrateur, c->nMasses); ++k)
        debut[k] = 0.0;
    const Zones z = zonesDe(c);
    c->cartesien = z.etats[0];
    c->tours = z.tours;
}

void prepareDepartRattle(Chaine* c, const double* memoire)
{
    const Zones z = zonesDe(c);
    const int n = c->nMasses;
    placeAngles(c, c->anglesDepart, c->vitessesDepart, z.depart, z.toursDepart);
    if (memoire == nullptr)
    {
        if (c->ideale)
            calculeTensions(n, c->reglages.gravite, z.depart, z.brouillon);
        else
            metALEchelle(c, z.depart, static_cast<double>(c->pasDepart) * c->reglages.intervalleTemps);
        return;
    }
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(n);
    std::memcpy(z.depart.x, memoire, octets);
    std::memcpy(z.depart.y, memoire + n, octets);
    std::memcpy(z.depart.vx, memoire + 2 * n, octets);
    std::memcpy(z.depart.vy, memoire + 3 * n, octets);
    std::memcpy(z.depart.tensions, memoire + 4 * n, octets);
    for (int i = 0; i < n; ++i)
        z.toursDepart[i] = std::nearbyint((c->anglesDepart[i] - arcTangente2Fil(z.depart.y[i], z.depart.x[i])) / deuxPi);
}

void reprendDepartRattle(Chaine* c)
{
    const Zones z = zonesDe(c);
    copieEtat(c->nMasses, z.depart, c->cartesien);
    std::memcpy(z.tours, z.toursDepart, sizeof(double) * static_cast<std::size_t>(c->nMasses));
    *z.tensionMax = tensionMaxDe(c->nMasses, c->cartesien.tensions);
}

void imposeEtatRattle(Chaine* c, const double* angles, const double* vitessesAngulaires)
{
    const Zones z = zonesDe(c);
    placeAngles(c, angles, vitessesAngulaires, c->cartesien, z.tours);
    if (c->ideale)
        calculeTensions(c->nMasses, c->reglages.gravite, c->cartesien, z.brouillon);
    else
        metALEchelle(c, c->cartesien, tempsSimule(c));
    *z.tensionMax = tensionMaxDe(c->nMasses, c->cartesien.tensions);
}

void lisAnglesRattle(const Chaine* c)
{
    const EtatCartesien& e = c->cartesien;
    for (int i = 0; i < c->nMasses; ++i)
        c->positions[i] = arcTangente2Fil(e.y[i], e.x[i]) + deuxPi * c->tours[i];
}

IssuePas pasRattle(Chaine* c, long image)
{
    const Zones z = zonesDe(c);
    const EtatCartesien fin = autreEtat(z, c->cartesien.x, nullptr, nullptr);
    const EtatCartesien reserve = autreEtat(z, c->cartesien.x, fin.x, nullptr);
    const double h = c->intervalleTemps;
    if (!sousPas(c->nMasses, c->reglages.gravite, h, partsPour(z, h, stabiliteRattle), c->cartesien, fin, reserve,
                 z))
        return echoue("pasRattle", image);
    return conclut(c, z, fin);
}

namespace
{
// The triple jump's states besides the chain's: its first and second steps' results, and a spare
// for the parts of a step.
struct EtatsTriple
{
    EtatCartesien premier;
    EtatCartesien second;
    EtatCartesien reserve;
};

EtatsTriple etatsTriple(const Chaine* c, const Zones& z)
{
    EtatsTriple e;
    e.premier = autreEtat(z, c->cartesien.x, nullptr, nullptr);
    e.second = autreEtat(z, c->cartesien.x, e.premier.x, nullptr);
    e.reserve = autreEtat(z, c->cartesien.x, e.premier.x, e.second.x);
    return e;
}
} // namespace

IssuePas pasRattle4(Chaine* c, long image)
{
    const Zones z = zonesDe(c);
    const int n = c->nMasses;
    const double g = c->reglages.gravite;
    const double h = c->intervalleTemps;
    const EtatsTriple e = etatsTriple(c, z);
    // The same parts for all three, so that the composition keeps its order.
    const int parts = partsPour(z, h, stabiliteRattle4);
    if (!sousPas(n, g, gamma1 * h, parts, c->cartesien, e.premier, e.reserve, z) ||
        !sousPas(n, g, gamma2 * h, parts, e.premier, e.second, e.reserve, z) ||
        !sousPas(n, g, gamma1 * h, parts, e.second, e.premier, e.reserve, z))
        return echoue("pasRattle4", image);
    return conclut(c, z, e.premier);
}

namespace
{
// Mass k's position r_k = d_0 + ... + d_k and velocity w_0 + ... + w_k.
struct MasseTenue
{
    double x;
    double y;
    double vx;
    double vy;
};

MasseTenue masseTenue(const Chaine* c, const EtatCartesien& e)
{
    MasseTenue m{0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i <= c->ressortMain.masse; ++i)
    {
        m.x += e.x[i];
        m.y += e.y[i];
        m.vx += e.vx[i];
        m.vy += e.vy[i];
    }
    return m;
}

// What a held step changes of the start state before it may fail: the velocities of the rods on
// either side of mass k, and the work.
struct Retenue
{
    double vx[2];
    double vy[2];
    double travail;
};

Retenue retient(const Chaine* c)
{
    const int k = c->ressortMain.masse;
    const bool suivante = k + 1 < c->nMasses;
    const EtatCartesien& e = c->cartesien;
    return Retenue{{e.vx[k], suivante ? e.vx[k + 1] : 0.0}, {e.vy[k], suivante ? e.vy[k + 1] : 0.0}, c->ressortMain.travail};
}

void restaure(Chaine* c, const Retenue& r)
{
    const int k = c->ressortMain.masse;
    const EtatCartesien& e = c->cartesien;
    for (int j = 0; j < 2 && k + j < c->nMasses; ++j)
    {
        e.vx[k + j] = r.vx[j];
        e.vy[k + j] = r.vy[j];
    }
    c->ressortMain.travail = r.travail;
}

// An impulse (ax, ay) on mass k: rod k's velocity gains it, rod k + 1's (which starts at mass k)
// loses it.
void impulsion(const Chaine* c, const EtatCartesien& e, double ax, double ay)
{
    const int k = c->ressortMain.masse;
    e.vx[k] = e.vx[k] + ax;
    e.vy[k] = e.vy[k] + ay;
    if (k + 1 < c->nMasses)
    {
        e.vx[k + 1] = e.vx[k + 1] - ax;
        e.vy[k + 1] = e.vy[k + 1] - ay;
    }
}

// The half kick at the start of a step, of duration tau (h/2), explicit: F(q(n), p(n)).
void pousseDebut(Chaine* c, const EtatCartesien& e, double tau)
{
    const RessortMain& main = c->ressortMain;
    const MasseTenue m = masseTenue(c, e);
    const double fx = -main.raideur * (m.x - main.x) - main.amortissement * m.vx;
    const double fy = -main.raideur * (m.y - main.y) - main.amortissement * m.vy;
    impulsion(c, e, tau * fx, tau * fy);
    c->ressortMain.travail = c->ressortMain.travail + tau * (fx * m.vx + fy * m.vy);
}

// The half kick at the end of a step, of duration tau, implicit in the final velocity and
// projected onto the rods' constraints (the comment at the top). The scratch is free once the
// plain step is done: diagonales take the pivots of the velocity system, a and b the multipliers
// of the unit impulses along x and along y.
void pousseFin(Chaine* c, const EtatCartesien& e, double tau, const Brouillon& b)
{
    const RessortMain& main = c->ressortMain;
    const int n = c->nMasses;
    const int k = main.masse;
    const MasseTenue m = masseTenue(c, e);
    double* pivots = b.diagonales;
    double* nuX = b.a;
    double* nuY = b.b;
    // The velocity system (lignesVitesses) by plain elimination; its pivots lie away from 0 (the
    // tensions' matrix, negated).
    for (int i = 0; i < n; ++i)
    {
        double diagonale = -(i == 0 ? 1.0 : 2.0) * (e.x[i] * e.x[i] + e.y[i] * e.y[i]);
        double secondX = i == k ? -e.x[i] : i == k + 1 ? e.x[i] : 0.0;
        double secondY = i == k ? -e.y[i] : i == k + 1 ? e.y[i] : 0.0;
        if (i > 0)
        {
            const double gauche = e.x[i] * e.x[i - 1] + e.y[i] * e.y[i - 1];
            const double facteur = gauche / pivots[i - 1];
            diagonale -= facteur * gauche;
            secondX -= facteur * nuX[i - 1];
            secondY -= facteur * nuY[i - 1];
        }
        pivots[i] = diagonale;
        nuX[i] = secondX;
        nuY[i] = secondY;
    }
    double suivantX = 0.0, suivantY = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        const double droite = i + 1 < n ? e.x[i] * e.x[i + 1] + e.y[i] * e.y[i + 1] : 0.0;
        suivantX = (nuX[i] - droite * suivantX) / pivots[i];
        suivantY = (nuY[i] - droite * suivantY) / pivots[i];
        nuX[i] = suivantX;
        nuY[i] = suivantY;
    }
    // P's block at mass k: the impulse plus -nu_k d_k + nu_(k+1) d_(k+1), the sum over the rods
    // up to k of F(nu; d).
    const bool suivante = k + 1 < n;
    const double xS = suivante ? e.x[k + 1] : 0.0, yS = suivante ? e.y[k + 1] : 0.0;
    const double nuXS = suivante ? nuX[k + 1] : 0.0, nuYS = suivante ? nuY[k + 1] : 0.0;
    const double mxx = 1.0 - nuX[k] * e.x[k] + nuXS * xS;
    const double myx = -nuX[k] * e.y[k] + nuXS * yS;
    const double mxy = -nuY[k] * e.x[k] + nuYS * xS;
    const double myy = 1.0 - nuY[k] * e.y[k] + nuYS * yS;
    // (I + b M) u = v_k + M a0.
    const double a0x = -tau * main.raideur * (m.x - main.x);
    const double a0y = -tau * main.raideur * (m.y - main.y);
    const double bt = tau * main.amortissement;
    const double sx = m.vx + mxx * a0x + mxy * a0y;
    const double sy = m.vy + myx * a0x + myy * a0y;
    const double m11 = 1.0 + bt * mxx, m12 = bt * mxy, m21 = bt * myx, m22 = 1.0 + bt * myy;
    const double determinant = m11 * m22 - m12 * m21;
    const double ux = (m22 * sx - m12 * sy) / determinant;
    const double uy = (m11 * sy - m21 * sx) / determinant;
    const double ax = a0x - bt * ux;
    const double ay = a0y - bt * uy;
    // The rods' velocities gain P of the impulse (ax, ay), the tensions its multipliers.
    double* nu = nuX;
    for (int i = 0; i < n; ++i)
        nu[i] = ax * nuX[i] + ay * nuY[i];
    for (int i = 0; i < n; ++i)
    {
        const double ci = i == 0 ? 1.0 : 2.0;
        const double avant = i > 0 ? nu[i - 1] : 0.0;
        const double apres = i + 1 < n ? nu[i + 1] : 0.0;
        const double xA = i > 0 ? e.x[i - 1] : 0.0, yA = i > 0 ? e.y[i - 1] : 0.0;
        const double xP = i + 1 < n ? e.x[i + 1] : 0.0, yP = i + 1 < n ? e.y[i + 1] : 0.0;
        e.vx[i] = e.vx[i] + (avant * xA + apres * xP - ci * nu[i] * e.x[i]);
        e.vy[i] = e.vy[i] + (avant * yA + apres * yP - ci * nu[i] * e.y[i]);
        e.tensions[i] = e.tensions[i] + nu[i] / tau;
    }
    impulsion(c, e, ax, ay);
    // tau F(q(n+1), u) . u, with tau F = a.
    c->ressortMain.travail = c->ressortMain.travail + (ax * ux + ay * uy);
}
} // namespace

IssuePas pasRattleTenu(Chaine* c, long image)
{
    const Zones z = zonesDe(c);
    const EtatCartesien fin = autreEtat(z, c->cartesien.x, nullptr, nullptr);
    const EtatCartesien reserve = autreEtat(z, c->cartesien.x, fin.x, nullptr);
    const double h = c->intervalleTemps;
    const Retenue avant = retient(c);
    pousseDebut(c, c->cartesien, h / 2);
    if (!sousPas(c->nMasses, c->reglages.gravite, h, partsPour(z, h, stabiliteRattle), c->cartesien, fin, reserve,
                 z))
    {
        restaure(c, avant);
        return echoue("pasRattle", image);
    }
    pousseFin(c, fin, h / 2, z.brouillon);
    return conclut(c, z, fin);
}

// Each of the three RATTLE steps between its own half kicks.
IssuePas pasRattle4Tenu(Chaine* c, long image)
{
    const Zones z = zonesDe(c);
    const int n = c->nMasses;
    const double g = c->reglages.gravite;
    const double h = c->intervalleTemps;
    const EtatsTriple e = etatsTriple(c, z);
    const int parts = partsPour(z, h, stabiliteRattle4);
    const Retenue avant = retient(c);
    pousseDebut(c, c->cartesien, gamma1 * h / 2);
    bool tenu = sousPas(n, g, gamma1 * h, parts, c->cartesien, e.premier, e.reserve, z);
    if (tenu)
    {
        pousseFin(c, e.premier, gamma1 * h / 2, z.brouillon);
        pousseDebut(c, e.premier, gamma2 * h / 2);
        tenu = sousPas(n, g, gamma2 * h, parts, e.premier, e.second, e.reserve, z);
    }
    if (tenu)
    {
        pousseFin(c, e.second, gamma2 * h / 2, z.brouillon);
        pousseDebut(c, e.second, gamma1 * h / 2);
        tenu = sousPas(n, g, gamma1 * h, parts, e.second, e.premier, e.reserve, z);
    }
    if (!tenu)
    {
        restaure(c, avant);
        return echoue("pasRattle4", image);
    }
    pousseFin(c, e.premier, gamma1 * h / 2, z.brouillon);
    return conclut(c, z, e.premier);
}

namespace
{
// Its memory: the Cartesian state, rod vectors x, then y, their velocities vx, then vy, and the
// tensions, N doubles each (the CSV's columns of integrateurs.def, in that order).
void lisMemoireRattle(const Chaine* c, double* memoire)
{
    const double* tableaux[] = {c->cartesien.x, c->cartesien.y, c->cartesien.vx, c->cartesien.vy,
                                c->cartesien.tensions};
    for (const double* t : tableaux)
        for (int i = 0; i < c->nMasses; ++i)
            *memoire++ = t[i];
}

FonctionPas choisitPasRattle(const Chaine*)
{
    return pasRattle;
}

FonctionPas choisitPasRattleTenu(const Chaine*)
{
    return pasRattleTenu;
}

FonctionPas choisitPasRattle4(const Chaine*)
{
    return pasRattle4;
}

FonctionPas choisitPasRattle4Tenu(const Chaine*)
{
    return pasRattle4Tenu;
}

FonctionPas choisitPasRattleReel(const Chaine*)
{
    return pasRattleReel;
}

FonctionPas choisitPasRattle4Reel(const Chaine*)
{
    return pasRattle4Reel;
}

long tailleEtatRattle(int n)
{
    return tailleRattle(Integrateur::Rattle, n);
}

long tailleEtatRattle4(int n)
{
    return tailleRattle(Integrateur::Rattle4, n);
}
} // namespace

// The steps fail without a message of their own: the program names the failure (echoue).
const OperationsIntegrateur operationsRattle = {choisitPasRattle,    choisitPasRattleTenu, croissanceRattle,
                                                 tailleEtatRattle,    repartitRattle,       prepareDepartRattle,
                                                 reprendDepartRattle, imposeEtatRattle,     lisAnglesRattle,
                                                 lisMemoireRattle,    false,                choisitPasRattleReel};

const OperationsIntegrateur operationsRattle4 = {choisitPasRattle4,   choisitPasRattle4Tenu, croissanceRattle4,
                                                  tailleEtatRattle4,   repartitRattle,        prepareDepartRattle,
                                                  reprendDepartRattle, imposeEtatRattle,      lisAnglesRattle,
                                                  lisMemoireRattle,    false,                choisitPasRattle4Reel};
