// RATTLE on the real pendulum (ChaineReelle.h): masses m_k, rods of lengths l_i as constraints,
// the pivot a moving frame, friction, drag and the hand as forces that depend on the velocities.
//
// The method (Andersen, "Rattle: a velocity version of the Shake algorithm for molecular dynamics
// calculations", J. Comput. Phys. 52, 1983; Hairer, Lubich & Wanner, Geometric Numerical
// Integration, 2nd ed., section VII.1.4) with mass-weighted constraint forces: in the pivot's
// frame mass k at r_k, the constraints g_i = (|r_i - r_(i-1)|^2 - l_i^2) / 2 = 0 (r_(-1) = 0), so
// that rod i pulls mass i by -lambda_i d_i and mass i-1 by +lambda_i d_i (d_i = r_i - r_(i-1),
// lambda_i = T_i / l_i, T_i its tension). As in Rattle.cpp the state is held rod by rod, d_i and
// w_i = d_i' (RATTLE commutes with that linear change of variables), and then
//     d_i'' = a_i + F(lambda; d)_i + k_i,
//     F(s; D)_i = s_(i-1) D_(i-1) / m_(i-1) - s_i D_i (1/m_i + 1/m_(i-1)) + s_(i+1) D_(i+1) / m_i
// (1/m_(-1) = 0, s_(-1) = s_N = 0), a_0 = -(g e_y + p''(t)) the uniform field and the frame's
// inertial force (a_i = 0 beyond: it pulls both ends of every other rod alike), and k the rods'
// share of the other forces on the masses, J_k / m_k - J_(k-1) / m_(k-1) (drag, the hand, and the
// joints' torques as couples tau_i / l_i^2 (-y_i, x_i) on mass i, the opposite on mass i-1).
//
// One part of tau from t: the uniform field is RATTLE's force, at t in the first half and t + tau
// in the second (the time-dependent force of a symmetric scheme); the others, which depend on the
// velocities, are half kicks at both ends, as the hand's in Rattle.cpp: the first explicit, at
// the start's state, the second implicit in the end's velocities and projected onto the rods'
// tangent space, solved by fixed-point iteration (the kick's dependence on the velocities is
// linear, its contraction tau/2 times the damping rates; a part that does not converge is taken
// in smaller parts). The part is then its own adjoint, of order 2, and Yoshida's triple jump of
// it of order 4. The position phase is Newton's method on G_i = (|e_i|^2 - l_i^2) / 2, its
// Jacobian tridiagonal; the velocity phase and each projection a symmetric tridiagonal solve.
// D, the hand's work and W's integral are kicked alike (the trapezoidal rule over each part).

#include "ChaineReelle.h"

#include "ArithmetiqueFil.h" // arcTangente2Fil, pi
#include "Rattle.h"          // stabiliteRattle, stabiliteRattle4, subdivisionsMax, racineCubiqueDeux

#include <cmath>  // std::fabs, std::sqrt, std::signbit

namespace
{
constexpr double tolerance = 1e-13;     // |(|e_i|^2 - l_i^2) / 2| / l_i^2 at the end of the position phase
constexpr double toleranceKick = 1e-15; // the end kick's fixed point: change relative to the velocities
constexpr int iterationsMax = 12;       // Newton's
constexpr int iterationsKickMax = 200;  // the end kick's fixed point
constexpr double gamma1 = 1.0 / (2.0 - racineCubiqueDeux);
constexpr double gamma2 = 1.0 - 2.0 * gamma1;
// The general kernels' arrays come first in the general scratch (ChaineReelle.cpp): 10.
constexpr long premierTableau = 10;

// A tridiagonal system: bas (i, i-1), diag, haut (i, i+1); factorised in place (diag becomes
// the pivots, bas the multipliers).
struct Tridiagonale
{
    double* bas;
    double* diag;
    double* haut;
};

void factorise(int n, const Tridiagonale& t)
{
    for (int i = 1; i < n; ++i)
    {
        t.bas[i] = t.bas[i] / t.diag[i - 1];
        t.diag[i] = t.diag[i] - t.bas[i] * t.haut[i - 1];
    }
}

// Solves the factorised system for x in place (x holds the right-hand side).
void resout(int n, const Tridiagonale& t, double* x)
{
    for (int i = 1; i < n; ++i)
        x[i] = x[i] - t.bas[i] * x[i - 1];
    x[n - 1] = x[n - 1] / t.diag[n - 1];
    for (int i = n - 2; i >= 0; --i)
        x[i] = (x[i] - t.haut[i] * x[i + 1]) / t.diag[i];
}

// The part's scratch (arrays of n + 2 after the kernels'), and two states for its results.
struct Zone
{
    EtatCartesien etats[3];
    Tridiagonale newton;
    Tridiagonale vitesses;
    double* ecarts;
    double* multiplicateurs;
    double* kx; // the rods' share of the kicked forces, per unit time
    double* ky;
    double* ux; // the end kick's iterate
    double* uy;
    double* nu;
    double* qx;
    double* qy;
};

Zone zoneDe(const Chaine* c)
{
    const long l = c->nMasses + 2L;
    double* b = c->brouillonReel + premierTableau * l;
    Zone z{};
    for (EtatCartesien& e : z.etats)
    {
        e = EtatCartesien{b, b + l, b + 2 * l, b + 3 * l, b + 4 * l};
        b += 5 * l;
    }
    double* t[15];
    for (double*& p : t)
    {
        p = b;
        b += l;
    }
    z.newton = Tridiagonale{t[0], t[1], t[2]};
    z.vitesses = Tridiagonale{t[3], t[4], t[5]};
    z.ecarts = t[6];
    z.multiplicateurs = t[7];
    z.kx = t[8];
    z.ky = t[9];
    z.ux = t[10];
    z.uy = t[11];
    z.nu = t[12];
    z.qx = t[13];
    z.qy = t[14];
    return z;
}

double inverseMasse(const Chaine* c, int i)
{
    return i >= 0 && i < c->nMasses ? 1.0 / c->valeursMasses[i] : 0.0;
}

// The kicked forces at a state (d, w) at time t: the forces J_k on the masses (drag, the hand,
// the joints' torques as couples), the rods' share k of them per unit time, and their powers.
// Scratch: qx, qy hold J, nu the angular velocities and then the torques.
Puissances forcesKick(const Chaine* c, const EtatCartesien& e, const double* wx, const double* wy, double t,
                      const Zone& z)
{
    const int n = c->nMasses;
    const Pivot p = pivotA(c, t);
    const double g = c->reglages.gravite;
    const RessortMain& main = c->ressortMain;
    double x = p.x, y = p.y, vx = p.vx, vy = p.vy, px = 0.0, py = 0.0, fx = 0.0, fy = 0.0;
    Puissances w{0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
    {
        const double m = c->valeursMasses[i], b = c->trainees[i];
        x += e.x[i];
        y += e.y[i];
        vx += wx[i];
        vy += wy[i];
        double jx = -b * vx, jy = -b * vy;
        if (main.posee && i == main.masse)
        {
            const double hx = m * (-main.raideur * (x - main.x) - main.amortissement * vx);
            const double hy = m * (-main.raideur * (y - main.y) - main.amortissement * vy);
            w.main = hx * vx + hy * vy;
            jx += hx;
            jy += hy;
        }
        fx += jx;
        fy += jy - m * g;
        px += m * vx;
        py += m * vy;
        w.dissipation += b * (vx * vx + vy * vy);
        z.qx[i] = jx;
        z.qy[i] = jy;
        z.nu[i] = (e.x[i] * wy[i] - e.y[i] * wx[i]) / (e.x[i] * e.x[i] + e.y[i] * e.y[i]);
    }
    // tau_i = -c_i (om_i - om_(i-1)) + c_(i+1) (om_(i+1) - om_i), from the last rod back so that
    // nu still holds om_i and om_(i-1) when tau_i replaces om_i.
    double suivant = 0.0; // c_(i+1) (om_(i+1) - om_i)'s first factor's term, tau's second
    for (int i = n - 1; i >= 0; --i)
    {
        const double glissement = z.nu[i] - (i > 0 ? z.nu[i - 1] : 0.0);
        w.dissipation += c->frottements[i] * glissement * glissement;
        const double couple = -c->frottements[i] * glissement + suivant;
        suivant = c->frottements[i] * glissement;
        z.nu[i] = couple;
    }
    // Rod i's couple: tau_i / l_i^2 (-y_i, x_i) on mass i, the opposite on mass i-1.
    for (int i = 0; i < n; ++i)
    {
        const double a = z.nu[i] / (e.x[i] * e.x[i] + e.y[i] * e.y[i]);
        z.qx[i] -= a * e.y[i];
        z.qy[i] += a * e.x[i];
        if (i > 0)
        {
            z.qx[i - 1] += a * e.y[i];
            z.qy[i - 1] -= a * e.x[i];
        }
    }
    double avantX = 0.0, avantY = 0.0; // J_(k-1) / m_(k-1)
    for (int i = 0; i < n; ++i)
    {
        const double im = inverseMasse(c, i);
        const double kx = z.qx[i] * im, ky = z.qy[i] * im;
        z.kx[i] = kx - avantX;
        z.ky[i] = ky - avantY;
        avantX = kx;
        avantY = ky;
    }
    w.pivot = -(p.ax * px + p.ay * py + p.vx * fx + p.vy * fy);
    return w;
}
} // namespace

namespace
{
void copie(int n, const EtatCartesien& de, const EtatCartesien& vers)
{
    for (int i = 0; i < n; ++i)
    {
        vers.x[i] = de.x[i];
        vers.y[i] = de.y[i];
        vers.vx[i] = de.vx[i];
        vers.vy[i] = de.vy[i];
        vers.tensions[i] = de.tensions[i];
    }
}

// F(s; D)_i, one component (D along x or along y).
double forceRods(const Chaine* c, const double* s, const double* d, int i)
{
    const int n = c->nMasses;
    double f = -s[i] * d[i] * (inverseMasse(c, i) + inverseMasse(c, i - 1));
    if (i > 0)
        f += s[i - 1] * d[i - 1] * inverseMasse(c, i - 1);
    if (i + 1 < n)
        f += s[i + 1] * d[i + 1] * inverseMasse(c, i);
    return f;
}

// The velocity system at the rods e (its entries, factorised): V nu = -e_i . q_i makes
// q + F(nu; e) tangent to the rods.
void prepareVitesses(const Chaine* c, const EtatCartesien& e, const Zone& z)
{
    const int n = c->nMasses;
    for (int i = 0; i < n; ++i)
    {
        z.vitesses.diag[i] = -(e.x[i] * e.x[i] + e.y[i] * e.y[i]) * (inverseMasse(c, i) + inverseMasse(c, i - 1));
        z.vitesses.bas[i] = i > 0 ? (e.x[i] * e.x[i - 1] + e.y[i] * e.y[i - 1]) * inverseMasse(c, i - 1) : 0.0;
        z.vitesses.haut[i] = i + 1 < n ? (e.x[i] * e.x[i + 1] + e.y[i] * e.y[i + 1]) * inverseMasse(c, i) : 0.0;
    }
    factorise(n, z.vitesses);
}

// (vx, vy) + F(nu; e) with V nu = -e . (vx, vy): the projection onto the rods' tangent space, in
// place; nu left in z.nu.
void projette(const Chaine* c, const EtatCartesien& e, double* vx, double* vy, const Zone& z)
{
    const int n = c->nMasses;
    for (int i = 0; i < n; ++i)
        z.nu[i] = -(e.x[i] * vx[i] + e.y[i] * vy[i]);
    resout(n, z.vitesses, z.nu);
    for (int i = 0; i < n; ++i)
    {
        z.multiplicateurs[i] = forceRods(c, z.nu, e.x, i);
        z.ecarts[i] = forceRods(c, z.nu, e.y, i);
    }
    for (int i = 0; i < n; ++i)
    {
        vx[i] += z.multiplicateurs[i];
        vy[i] += z.ecarts[i];
    }
}

// The position phase: the multipliers lambda (from the start's, in `fin.tensions`) such that
// e = p + tau^2/2 F(lambda; d) has |e_i| = l_i, p = d + tau w' + tau^2/2 a(t) with w' in fin's
// velocities; e into fin's rods. False when Newton does not converge.
bool phasePositions(const Chaine* c, const EtatCartesien& d, const EtatCartesien& fin, double tau, double a0x,
                    double a0y, const Zone& z)
{
    const int n = c->nMasses;
    const double t2 = tau * tau / 2;
    double* lambda = fin.tensions;
    for (int iteration = 0;; ++iteration)
    {
        double ecart = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double ex = d.x[i] + tau * fin.vx[i] + (i == 0 ? t2 * a0x : 0.0) + t2 * forceRods(c, lambda, d.x, i);
            const double ey = d.y[i] + tau * fin.vy[i] + (i == 0 ? t2 * a0y : 0.0) + t2 * forceRods(c, lambda, d.y, i);
            const double l2 = c->longueurs[i] * c->longueurs[i];
            z.qx[i] = ex;
            z.qy[i] = ey;
            z.ecarts[i] = -(ex * ex + ey * ey - l2) / 2;
            const double relatif = std::fabs(z.ecarts[i]) / l2;
            ecart = relatif > ecart ? relatif : ecart;
            z.newton.diag[i] = -t2 * (ex * d.x[i] + ey * d.y[i]) * (inverseMasse(c, i) + inverseMasse(c, i - 1));
            z.newton.bas[i] = i > 0 ? t2 * (ex * d.x[i - 1] + ey * d.y[i - 1]) * inverseMasse(c, i - 1) : 0.0;
            z.newton.haut[i] = i + 1 < n ? t2 * (ex * d.x[i + 1] + ey * d.y[i + 1]) * inverseMasse(c, i) : 0.0;
        }
        if (ecart <= tolerance)
            break;
        if (iteration == iterationsMax || !(ecart < 0.25))
            return false;
        factorise(n, z.newton);
        resout(n, z.newton, z.ecarts);
        for (int i = 0; i < n; ++i)
            lambda[i] += z.ecarts[i];
    }
    return true;
}

// One part of tau from `debut` at time t into `fin` (the comment at the top); the balance kicked
// alike. False when it did not converge (the balance may have moved: the caller keeps a copy).
bool partie(Chaine* c, const EtatCartesien& debut, const EtatCartesien& fin, double tau, double t, const Zone& z)
{
    const int n = c->nMasses;
    const double g = c->reglages.gravite;
    const Puissances avant = forcesKick(c, debut, debut.vx, debut.vy, t, z);
    const Pivot pDebut = pivotA(c, t), pFin = pivotA(c, t + tau);
    for (int i = 0; i < n; ++i)
    {
        fin.vx[i] = debut.vx[i] + tau / 2 * z.kx[i];
        fin.vy[i] = debut.vy[i] + tau / 2 * z.ky[i];
        fin.tensions[i] = debut.tensions[i];
    }
    if (!phasePositions(c, debut, fin, tau, -pDebut.ax, -(g + pDebut.ay), z))
        return false;
    // w(1/2) = w' + tau/2 (a(t) + F(lambda; d)), then q = w(1/2) + tau/2 a(t + tau), into fin.
    for (int i = 0; i < n; ++i)
    {
        const double ax = i == 0 ? -pDebut.ax - pFin.ax : 0.0;
        const double ay = i == 0 ? -(g + pDebut.ay) - (g + pFin.ay) : 0.0;
        z.ux[i] = fin.vx[i] + tau / 2 * (ax + forceRods(c, fin.tensions, debut.x, i));
        z.uy[i] = fin.vy[i] + tau / 2 * (ay + forceRods(c, fin.tensions, debut.y, i));
    }
    for (int i = 0; i < n; ++i)
    {
        fin.x[i] = z.qx[i];
        fin.y[i] = z.qy[i];
        fin.vx[i] = z.ux[i];
        fin.vy[i] = z.uy[i];
    }
    prepareVitesses(c, fin, z);
    projette(c, fin, fin.vx, fin.vy, z);
    for (int i = 0; i < n; ++i)
        fin.tensions[i] = 2 * z.nu[i] / tau;
    // The end kick, w = w* + P(tau/2 k(e, w)), by fixed-point iteration from w*; fin's velocities
    // keep w*, z.ux the iterate.
    Puissances apres{};
    bool converge = false;
    for (int iteration = 0; iteration < iterationsKickMax && !converge; ++iteration)
    {
        const double* wx = iteration == 0 ? fin.vx : z.ux;
        const double* wy = iteration == 0 ? fin.vy : z.uy;
        apres = forcesKick(c, fin, wx, wy, t + tau, z);
        for (int i = 0; i < n; ++i)
        {
            z.kx[i] = tau / 2 * z.kx[i];
            z.ky[i] = tau / 2 * z.ky[i];
        }
        projette(c, fin, z.kx, z.ky, z);
        double change = 0.0, echelle = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double ux = fin.vx[i] + z.kx[i], uy = fin.vy[i] + z.ky[i];
            change = std::fmax(change, std::fmax(std::fabs(ux - wx[i]), std::fabs(uy - wy[i])));
            echelle = std::fmax(echelle, std::fmax(std::fabs(ux), std::fabs(uy)));
            z.ux[i] = ux;
            z.uy[i] = uy;
        }
        converge = change <= toleranceKick * echelle;
    }
    if (!converge)
        return false;
    for (int i = 0; i < n; ++i)
    {
        fin.vx[i] = z.ux[i];
        fin.vy[i] = z.uy[i];
    }
    cumuleBilan(c, tau / 2, Puissances{avant.main + apres.main, avant.dissipation + apres.dissipation,
                                       avant.pivot + apres.pivot});
    return true;
}

// The balance, kept aside while a step may be taken again in more parts.
struct Bilan
{
    double dissipation;
    double travailPivot;
    double travail;
};

Bilan bilanDe(const Chaine* c)
{
    return Bilan{c->dissipation, c->travailPivot, c->ressortMain.travail};
}

void restaure(Chaine* c, const Bilan& b)
{
    c->dissipation = b.dissipation;
    c->travailPivot = b.travailPivot;
    c->ressortMain.travail = b.travail;
}

// The fewest parts, a power of two, that keep the rods' fastest oscillation under `stabilite`:
// rod i, of multiplier lambda_i, oscillates at up to sqrt(2 lambda_i (1/m_i + 1/m_(i-1)))
// (2 sqrt(T) for the ideal chain, Rattle.cpp).
int partsPour(const Chaine* c, double h, double stabilite)
{
    double plus = 0.0;
    for (int i = 0; i < c->nMasses; ++i)
        plus = std::fmax(plus, 2 * c->cartesien.tensions[i] * (inverseMasse(c, i) + inverseMasse(c, i - 1)));
    const double z0 = std::sqrt(plus) * std::fabs(h);
    int parts = 1;
    while (parts < subdivisionsMax && !(z0 < stabilite * parts))
        parts *= 2;
    return parts;
}

// The step's end: the state into the chain's, its angular velocities (x vy - y vx) / l^2, its
// rods' whole turns (as Rattle.cpp counts them), and whether one ran away.
IssuePas conclut(Chaine* c, const EtatCartesien& fin)
{
    const EtatCartesien& e = c->cartesien;
    bool emballement = false;
    for (int i = 0; i < c->nMasses; ++i)
    {
        if (std::signbit(e.y[i]) != std::signbit(fin.y[i]))
        {
            const double sens = e.x[i] * fin.y[i] - e.y[i] * fin.x[i];
            if (std::signbit(fin.y[i]) && sens > 0.0)
                c->tours[i] = c->tours[i] + 1.0;
            else if (!std::signbit(fin.y[i]) && sens < 0.0)
                c->tours[i] = c->tours[i] - 1.0;
        }
        const double om = (fin.x[i] * fin.vy[i] - fin.y[i] * fin.vx[i]) / (fin.x[i] * fin.x[i] + fin.y[i] * fin.y[i]);
        c->vitesses[i] = om;
        emballement = emballement || !(std::fabs(om) <= c->reglages.seuilVitesse);
    }
    copie(c->nMasses, fin, c->cartesien);
    c->anglesEnRetard = true;
    ++c->pasDepuisDepart;
    return emballement ? IssuePas::Emballement : IssuePas::Fait;
}

// The step of h as the given fractions of it in turn (1, or the triple jump's three), each in
// the same number of parts, subdivided further as long as a part does not converge.
IssuePas pasCompose(Chaine* c, const double* fractions, int nombre, double stabilite)
{
    const Zone z = zoneDe(c);
    const double h = c->intervalleTemps;
    const double t0 = tempsSimule(c);
    const Bilan bilan = bilanDe(c);
    for (int parts = partsPour(c, h, stabilite); parts <= subdivisionsMax; parts *= 2)
    {
        restaure(c, bilan);
        const EtatCartesien* courant = &c->cartesien;
        double t = t0;
        bool tenu = true;
        for (int f = 0; f < nombre && tenu; ++f)
        {
            const double tau = fractions[f] * h / parts;
            for (int k = 0; k < parts && tenu; ++k, t += tau)
            {
                tenu = partie(c, *courant, z.etats[0], tau, t, z);
                copie(c->nMasses, z.etats[0], z.etats[2]);
                courant = &z.etats[2];
            }
        }
        if (tenu)
            return conclut(c, z.etats[2]);
    }
    restaure(c, bilan);
    return IssuePas::Echec;
}
} // namespace

IssuePas pasRattleReel(Chaine* c, long /*image*/)
{
    static const double un[] = {1.0};
    const IssuePas issue = pasCompose(c, un, 1, stabiliteRattle);
    if (issue != IssuePas::Echec)
        replieTravailPivot(c);
    return issue;
}

// Yoshida's triple jump of the part (H. Yoshida, Phys. Lett. A 150, 1990): gamma_1 h, gamma_2 h,
// gamma_1 h.
IssuePas pasRattle4Reel(Chaine* c, long /*image*/)
{
    static const double triple[] = {gamma1, gamma2, gamma1};
    const IssuePas issue = pasCompose(c, triple, 3, stabiliteRattle4);
    if (issue != IssuePas::Echec)
        replieTravailPivot(c);
    return issue;
}

// The multipliers lambda_i = T_i / l_i of the tensions that the general kernels give the state's
// angles and angular velocities (the linear method's system, whatever the chain's method).
void multiplicateursReels(const Chaine* c, const EtatCartesien& e, double t)
{
    const Zone z = zoneDe(c);
    for (int i = 0; i < c->nMasses; ++i)
    {
        z.ux[i] = arcTangente2Fil(e.y[i], e.x[i]);
        z.uy[i] = (e.x[i] * e.vy[i] - e.y[i] * e.vx[i]) / (e.x[i] * e.x[i] + e.y[i] * e.y[i]);
    }
    tensionsReelles(c, t, z.ux, z.uy, e.tensions);
    for (int i = 0; i < c->nMasses; ++i)
        e.tensions[i] = e.tensions[i] / c->longueurs[i];
}
