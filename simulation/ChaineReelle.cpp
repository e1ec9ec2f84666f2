// The real pendulum (ChaineReelle.h): its values, its energy balance and its general equations.

#include "ChaineReelle.h"

#include "ArithmetiqueFil.h"       // sinusCosinusFil
#include "OperationsIntegrateur.h" // operationsDe
#include "UtilitesMatrices.h"      // resoudSysSeuil

#include <cmath> // std::isfinite

namespace
{
// The general kernels' scratch, in arrays of N + 2 (RattleReel.cpp takes it whole).
constexpr long tableauxReels = 40;

bool tousEgaux(const double* valeurs, int n, double valeur)
{
    if (valeurs == nullptr)
        return true;
    for (int i = 0; i < n; ++i)
        if (!(valeurs[i] == valeur))
            return false;
    return true;
}

// Every value finite and above the bound (or at it, when it may be reached).
bool tousValides(const double* valeurs, int n, double borne, bool strict)
{
    if (valeurs == nullptr)
        return true;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(valeurs[i]) || (strict ? !(valeurs[i] > borne) : !(valeurs[i] >= borne)))
            return false;
    return true;
}

bool pivotFixe(const MouvementPivot& m)
{
    return m.amplitudeX == 0.0 && m.amplitudeY == 0.0;
}

void copie(double* vers, const double* depuis, int n, double parDefaut)
{
    for (int i = 0; i < n; ++i)
        vers[i] = depuis != nullptr ? depuis[i] : parDefaut;
}
} // namespace

bool parametresIdeaux(const ParametresChaine* p)
{
    const int n = p->masses;
    return tousEgaux(p->valeursMasses, n, 1.0) && tousEgaux(p->longueurs, n, 1.0) &&
           tousEgaux(p->frottementsArticulations, n, 0.0) && tousEgaux(p->trainees, n, 0.0) && pivotFixe(p->pivot);
}

bool parametresReelsValides(const ParametresChaine* p)
{
    const int n = p->masses;
    const MouvementPivot& m = p->pivot;
    const bool pivotValide = std::isfinite(m.amplitudeX) && std::isfinite(m.amplitudeY) && std::isfinite(m.phaseX) &&
                             std::isfinite(m.phaseY) && std::isfinite(m.pulsation) &&
                             (pivotFixe(m) || m.pulsation > 0.0);
    return tousValides(p->valeursMasses, n, 0.0, true) && tousValides(p->longueurs, n, 0.0, true) &&
           tousValides(p->frottementsArticulations, n, 0.0, false) && tousValides(p->trainees, n, 0.0, false) &&
           pivotValide;
}

long tailleReelle(const ParametresChaine* p)
{
    const long n = p->masses;
    return 4 * n + (parametresIdeaux(p) ? 0 : tableauxReels * (n + 2));
}

void repartitReelle(Chaine* c, const ParametresChaine* p, double* debut)
{
    const int n = p->masses;
    c->valeursMasses = debut;
    c->longueurs = debut + n;
    c->frottements = debut + 2 * n;
    c->trainees = debut + 3 * n;
    c->ideale = parametresIdeaux(p);
    c->brouillonReel = c->ideale ? nullptr : debut + 4 * n;
    copie(c->valeursMasses, p->valeursMasses, n, 1.0);
    copie(c->longueurs, p->longueurs, n, 1.0);
    copie(c->frottements, p->frottementsArticulations, n, 0.0);
    copie(c->trainees, p->trainees, n, 0.0);
    c->dissipation = 0.0;
    c->travailPivot = 0.0;
    c->impulsionPivot = 0.0;
}

Pivot pivotA(const Chaine* c, double t)
{
    const MouvementPivot& m = c->reglages.pivot;
    if (c->ideale || pivotFixe(m))
        return Pivot{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const double w = m.pulsation;
    const SinusCosinus ex = sinusCosinusFil(w * t + m.phaseX);
    const SinusCosinus ey = sinusCosinusFil(w * t + m.phaseY);
    const double ax = m.amplitudeX, ay = m.amplitudeY;
    return Pivot{ax * ex.cosinus,           ay * ey.cosinus,           -ax * w * ex.sinus,
                 -ay * w * ey.sinus,        -ax * w * w * ex.cosinus, -ay * w * w * ey.cosinus};
}

namespace
{
// The lab-frame sums of a state: E's kinetic and potential parts and the momentum P.
struct Sommes
{
    double cinetique;
    double potentielle;
    double px, py;
};

Sommes sommesDe(const Chaine* c, const Pivot& p, const double* angles, const double* vitessesAngulaires)
{
    const double g = c->reglages.gravite;
    double y = p.y, vx = p.vx, vy = p.vy;
    Sommes s{0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < c->nMasses; ++k)
    {
        const SinusCosinus a = sinusCosinusFil(angles[k]);
        const double l = c->longueurs[k], m = c->valeursMasses[k];
        y += l * a.sinus;
        vx -= l * vitessesAngulaires[k] * a.sinus;
        vy += l * vitessesAngulaires[k] * a.cosinus;
        s.cinetique += m * (vx * vx + vy * vy) / 2;
        s.potentielle += m * g * y;
        s.px += m * vx;
        s.py += m * vy;
    }
    return s;
}
} // namespace

namespace
{
// p' . P at the chain's state and time, P the momentum: from the rods' Cartesian velocities for
// RATTLE's state, which its steps advance, else from the angles and angular velocities. The same
// state gives the same bits at a step's end and at a continued run's start.
double impulsionPivotDe(const Chaine* c)
{
    const Pivot p = pivotA(c, tempsSimule(c));
    if (c->cartesien.vx == nullptr)
    {
        const Sommes s = sommesDe(c, p, c->positions, c->vitesses);
        return p.vx * s.px + p.vy * s.py;
    }
    double vx = p.vx, vy = p.vy, px = 0.0, py = 0.0;
    for (int k = 0; k < c->nMasses; ++k)
    {
        vx += c->cartesien.vx[k];
        vy += c->cartesien.vy[k];
        px += c->valeursMasses[k] * vx;
        py += c->valeursMasses[k] * vy;
    }
    return p.vx * px + p.vy * py;
}
} // namespace

void remetBilan(Chaine* c)
{
    c->dissipation = c->reglages.dissipeeDepart;
    c->travailPivot = c->reglages.travailPivotDepart;
    c->impulsionPivot = c->ideale ? 0.0 : impulsionPivotDe(c);
}

void replieTravailPivot(Chaine* c)
{
    if (pivotFixe(c->reglages.pivot))
        return;
    const double impulsion = impulsionPivotDe(c);
    c->travailPivot = c->travailPivot + (impulsion - c->impulsionPivot);
    c->impulsionPivot = impulsion;
}

void cumuleBilan(Chaine* c, double h, const Puissances& p)
{
    c->dissipation = c->dissipation + h * p.dissipation;
    c->travailPivot = c->travailPivot + h * p.pivot;
    c->ressortMain.travail = c->ressortMain.travail + h * p.main;
}

bool chaineIdeale(const Chaine* c)
{
    return c->ideale;
}

const double* lisLongueurs(const Chaine* c)
{
    return c->longueurs;
}

const double* lisValeursMasses(const Chaine* c)
{
    return c->valeursMasses;
}

void positionPivot(const Chaine* c, double* x, double* y)
{
    const Pivot p = pivotA(c, tempsSimule(c));
    *x = p.x;
    *y = p.y;
}

Energies energiesChaine(const Chaine* c)
{
    const double* angles = lisPositions(c);
    if (c->ideale)
        return calculeEnergies(c->nMasses, c->reglages.gravite, angles, c->vitesses);
    const Sommes s = sommesDe(c, pivotA(c, tempsSimule(c)), angles, c->vitesses);
    return Energies{s.cinetique, s.potentielle, s.cinetique + s.potentielle};
}

double energieDissipee(const Chaine* c)
{
    return c->dissipation;
}

double travailPivot(const Chaine* c)
{
    return c->travailPivot;
}

FonctionPas choisitPasReel(const Chaine* c)
{
    return operationsDe(c->reglages.integrateur).choisitPasReel(c);
}

namespace
{
// The kernels' scratch, arrays of n from the start of the chain's general scratch (the rest is
// RATTLE's, RattleReel.cpp):
//   co, si: cos th_i, sin th_i;  vx, vy: mass k's lab velocity;  fx, fy: the forces on mass k
//   other than the rods' and the joints' (gravity and the frame's, drag, hand);  couples: the
//   torque on rod i from its joints;  then the linear method's tridiagonal system.
struct Cinematique
{
    double* co;
    double* si;
    double* vx;
    double* vy;
    double* fx;
    double* fy;
    double* couples;
    double* diagonale;
    double* dessus;
    double* second;
};

Cinematique cinematiqueDe(const Chaine* c)
{
    const long l = c->nMasses + 2L;
    double* b = c->brouillonReel;
    return Cinematique{b, b + l, b + 2 * l, b + 3 * l, b + 4 * l, b + 5 * l, b + 6 * l, b + 7 * l, b + 8 * l, b + 9 * l};
}

// The forces on the masses at a state and their powers: gravity and the frame's inertial force
// -m_k (g e_y + p''), the drag -b_k v_k, the hand's pull on the held mass; the joints' torques on
// the rods. F's powers (the balance, ChaineReelle.h) go to *puissances.
void forcesDe(const Chaine* c, const Pivot& p, const double* angles, const double* om, const Cinematique& k,
              Puissances* puissances)
{
    const int n = c->nMasses;
    const double g = c->reglages.gravite;
    const RessortMain& main = c->ressortMain;
    double x = p.x, y = p.y, vx = p.vx, vy = p.vy;
    double px = 0.0, py = 0.0, fx = 0.0, fy = 0.0; // P, and F less the frame's forces
    Puissances w{0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
    {
        const SinusCosinus a = sinusCosinusFil(angles[i]);
        const double l = c->longueurs[i], m = c->valeursMasses[i], b = c->trainees[i];
        k.co[i] = a.cosinus;
        k.si[i] = a.sinus;
        x += l * a.cosinus;
        y += l * a.sinus;
        vx -= l * om[i] * a.sinus;
        vy += l * om[i] * a.cosinus;
        k.vx[i] = vx;
        k.vy[i] = vy;
        double hx = 0.0, hy = 0.0;
        if (main.posee && i == main.masse)
        {
            hx = m * (-main.raideur * (x - main.x) - main.amortissement * vx);
            hy = m * (-main.raideur * (y - main.y) - main.amortissement * vy);
            w.main = hx * vx + hy * vy;
        }
        k.fx[i] = -m * p.ax - b * vx + hx;
        k.fy[i] = -m * (g + p.ay) - b * vy + hy;
        fx += -b * vx + hx;
        fy += -m * g - b * vy + hy;
        px += m * vx;
        py += m * vy;
        w.dissipation += b * (vx * vx + vy * vy);
        const double glissement = om[i] - (i > 0 ? om[i - 1] : 0.0);
        w.dissipation += c->frottements[i] * glissement * glissement;
        const double suivant = i + 1 < n ? c->frottements[i + 1] * (om[i + 1] - om[i]) : 0.0;
        k.couples[i] = -c->frottements[i] * glissement + suivant;
    }
    w.pivot = -(p.ax * px + p.ay * py + p.vx * fx + p.vy * fy);
    *puissances = w;
}

// Lagrange's equations of the real chain, angles from the horizontal: with mu_j = sum_{k>=j} m_k
// the masses beyond rod j, the mass matrix and the velocity terms
//     sum_j l_i l_j mu_max(i,j) [cos(th_i - th_j) al_j + sin(th_i - th_j) om_j^2] = Q_i
// and the generalized forces Q_i = l_i n_i . sum_{k>=i} F_k + tau_i (a force on mass k moves it
// along l_i n_i per unit th_i for every rod i <= k; tau_i the joints' torque on rod i). Unit
// masses and rods give the ideal chain's rows (N - max(i, j), -g (N - i) cos th_i). Built in the
// chain's augmented matrix, solved by its dense solver.
int accelerationsDenses(Chaine* c, const Cinematique& k, const double* om, double* accelerations)
{
    const int n = c->nMasses;
    double sx = 0.0, sy = 0.0, mu = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        sx += k.fx[i];
        sy += k.fy[i];
        mu += c->valeursMasses[i];
        k.fx[i] = sx; // now sum_{k>=i} F_k
        k.fy[i] = sy;
        k.diagonale[i] = mu;
    }
    for (int i = 0; i < n; ++i)
    {
        double* ligne = &c->systeme[i * (n + 1)];
        const double li = c->longueurs[i];
        double droite = li * (k.fy[i] * k.co[i] - k.fx[i] * k.si[i]) + k.couples[i];
        for (int j = 0; j < n; ++j)
        {
            const double masse = k.diagonale[i > j ? i : j];
            const double facteur = li * c->longueurs[j] * masse;
            ligne[j] = facteur * (k.co[i] * k.co[j] + k.si[i] * k.si[j]);
            droite -= facteur * (k.si[i] * k.co[j] - k.co[i] * k.si[j]) * om[j] * om[j];
        }
        ligne[n] = droite;
    }
    const int r = c->reglages.resolveur != nullptr ? c->reglages.resolveur(n, c->systeme, accelerations)
                                                   : resoudSysSeuil(n, c->systeme, accelerations, c->seuilNul);
    return r == -1 ? -1 : 0;
}

// The tensions' tridiagonal system of AccelerationsLineaires.cpp, generalised to masses and
// lengths. In the pivot's frame mass k feels m_k G_k, the forces above with the joints' torques
// as couples (tau_i on rod i: tau_i / l_i n_i on mass i, the opposite on mass i-1), so that
//     m_k r_k'' = -T_k u_k + T_(k+1) u_(k+1) + m_k G_k
// and rod i's l_i (al_i n_i - om_i^2 u_i) = r_i'' - r_(i-1)'' reads, f_i = G_i - G_(i-1) (G_(-1) = 0),
// along u_i, with c_i = u_i . u_(i+1) (1/m_(-1) = 0):
//     -(c_(i-1)/m_(i-1)) T_(i-1) + (1/m_(i-1) + 1/m_i) T_i - (c_i/m_i) T_(i+1) = l_i om_i^2 + f_i . u_i
// (symmetric, positive definite: it is J M^-1 J^T for the rods' directions J), and along n_i,
// s_i = u_(i+1) . n_i = sin(th_(i+1) - th_i):
//     l_i al_i = -T_(i-1) s_(i-1) / m_(i-1) + T_(i+1) s_i / m_i + f_i . n_i.
// Solved by elimination without pivoting (Golub & Van Loan, Matrix Computations, section 4.3.6):
// the matrix is symmetric positive definite. The tensions (N) stay in k.second.
void tensionsLineaires(const Chaine* c, const Cinematique& k, const double* om)
{
    const int n = c->nMasses;
    for (int i = 0; i < n; ++i)
    {
        const double m = c->valeursMasses[i];
        const double a = k.couples[i] / c->longueurs[i];
        const double b = i + 1 < n ? k.couples[i + 1] / c->longueurs[i + 1] : 0.0;
        const double bx = i + 1 < n ? -k.si[i + 1] : 0.0, by = i + 1 < n ? k.co[i + 1] : 0.0;
        k.fx[i] = (k.fx[i] - a * k.si[i] - b * bx) / m;
        k.fy[i] = (k.fy[i] + a * k.co[i] - b * by) / m;
    }
    for (int i = 0; i < n; ++i)
    {
        const double inverse = 1.0 / c->valeursMasses[i];
        const double fx = k.fx[i] - (i > 0 ? k.fx[i - 1] : 0.0);
        const double fy = k.fy[i] - (i > 0 ? k.fy[i - 1] : 0.0);
        double diagonale = inverse + (i > 0 ? 1.0 / c->valeursMasses[i - 1] : 0.0);
        double second = c->longueurs[i] * om[i] * om[i] + fx * k.co[i] + fy * k.si[i];
        k.dessus[i] = i + 1 < n ? -(k.co[i] * k.co[i + 1] + k.si[i] * k.si[i + 1]) * inverse : 0.0;
        if (i > 0)
        {
            const double facteur = k.dessus[i - 1] / k.diagonale[i - 1];
            diagonale -= facteur * k.dessus[i - 1];
            second -= facteur * k.second[i - 1];
        }
        k.diagonale[i] = diagonale;
        k.second[i] = second;
    }
    double suivante = 0.0;
    for (int i = n - 1; i >= 0; --i)
    {
        suivante = (k.second[i] - k.dessus[i] * suivante) / k.diagonale[i];
        k.second[i] = suivante;
    }
}

void accelerationsLineaires(const Chaine* c, const Cinematique& k, const double* om, double* accelerations)
{
    const int n = c->nMasses;
    tensionsLineaires(c, k, om);
    const double* t = k.second;
    for (int i = 0; i < n; ++i)
    {
        const double fx = k.fx[i] - (i > 0 ? k.fx[i - 1] : 0.0);
        const double fy = k.fy[i] - (i > 0 ? k.fy[i - 1] : 0.0);
        double a = fy * k.co[i] - fx * k.si[i];
        if (i > 0)
            a -= t[i - 1] * (k.si[i] * k.co[i - 1] - k.co[i] * k.si[i - 1]) / c->valeursMasses[i - 1];
        if (i + 1 < n)
            a += t[i + 1] * (k.si[i + 1] * k.co[i] - k.co[i + 1] * k.si[i]) / c->valeursMasses[i];
        accelerations[i] = a / c->longueurs[i];
    }
}
} // namespace

int accelerationsReelles(Chaine* c, double t, const double* angles, const double* vitessesAngulaires,
                         double* accelerations, Puissances* puissances)
{
    const Cinematique k = cinematiqueDe(c);
    forcesDe(c, pivotA(c, t), angles, vitessesAngulaires, k, puissances);
    if (c->reglages.methode == MethodeAccelerations::Dense)
        return accelerationsDenses(c, k, vitessesAngulaires, accelerations);
    accelerationsLineaires(c, k, vitessesAngulaires, accelerations);
    return 0;
}

void tensionsReelles(const Chaine* c, double t, const double* angles, const double* vitessesAngulaires,
                     double* tensions)
{
    const Cinematique k = cinematiqueDe(c);
    Puissances puissances{};
    forcesDe(c, pivotA(c, t), angles, vitessesAngulaires, k, &puissances);
    tensionsLineaires(c, k, vitessesAngulaires);
    for (int i = 0; i < c->nMasses; ++i)
        tensions[i] = k.second[i];
}
