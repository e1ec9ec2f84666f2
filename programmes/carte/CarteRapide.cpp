// The map's vector mode: the double pendulum's flip times, sixteen starts stepped side by side so
// that the compiler keeps them in vector registers. Its own equations (the accelerations in closed
// form), its own sine and cosine, classic RK4: the same motion as the library's chain, not the
// same rounding, so that a chaotic start may flip at another time than fil's (the README counts
// the pixels that differ). The exact mode steps lanes too (ChaineVoies.h), with the chain's own
// operations; this mode stays because it takes about half their time: two shorter sines and
// cosines per stage instead of three of fil's, and no elimination.

#include "ArithmetiqueFil.h" // pi
#include "CarteCalcul.h"

#include <cmath> // std::fabs

namespace
{
// Starts stepped side by side: enough independent work to hide the latency of a step's long chain
// of dependent operations (with 8 lanes the step ran at half the speed).
constexpr int voies = 16;

constexpr double quartTour = pi / 2;

// Sine and cosine on the few turns that a start's angles and their differences span before a
// flip. Cody and Waite's reduction x = j pi/2 + r, |r| <= pi/4, with pi/2 in three parts whose
// products by a small j are exact, then the minimax polynomials of the Cephes library (S. L.
// Moshier, sin.c) on r. See Muller, Elementary Functions, chapter 11 (Cody and Waite's reduction).
constexpr double deuxSurPi = 0.63661977236758134308;
constexpr double demiPi1 = 2 * 7.85398125648498535156E-1;
constexpr double demiPi2 = 2 * 3.77489470793079817668E-8;
constexpr double demiPi3 = 2 * 2.69515142907905952645E-15;
// Adding then subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer, in two operations that every vector unit has.
constexpr double arrondisseur = 6755399441055744.0;

struct SinCos
{
    double s;
    double c;
};

[[gnu::always_inline]] inline SinCos sinCos(double x)
{
    const double j = (x * deuxSurPi + arrondisseur) - arrondisseur;
    const double r = ((x - j * demiPi1) - j * demiPi2) - j * demiPi3;
    const double z = r * r;
    // sin r = r + r z P(z), cos r = 1 - z/2 + z^2 Q(z)
    const double p = ((
        ((((1.58962301576546568060E-10 * z - 2.50507477628578072866E-8) * z + 2.75573136213857245213E-6) * z -
          1.98412698295895385996E-4) *
             z +
         8.33333333332211858878E-3) *
            z -
        1.66666666666666307295E-1));
    const double q =
        ((((((-1.13585365213876817300E-11 * z + 2.08757008419747316778E-9) * z - 2.75573141792967388112E-7) *
                z +
            2.48015872888517045348E-5) *
               z -
           1.38888888888730564116E-3) *
              z +
          4.16666666666665929218E-2));
    const double sinR = r + r * z * p;
    const double cosR = (1.0 - 0.5 * z) + z * z * q;
    // Quadrant j mod 4: sin x is sin r, cos r, -sin r, -cos r; cos x is cos r, -sin r, -cos r, sin r.
    // The quadrant's choices as factors 0, 1 and -1, exact on finite values: selections would
    // branch, and a loop with branches stays scalar.
    const int quadrant = static_cast<int>(j);
    const double echange = static_cast<double>(quadrant & 1);
    const double signeSin = 1.0 - static_cast<double>(quadrant & 2);
    const double signeCos = 1.0 - static_cast<double>((quadrant + 1) & 2);
    const double sinX = (1.0 - echange) * sinR + echange * cosR;
    const double cosX = (1.0 - echange) * cosR + echange * sinR;
    return SinCos{signeSin * sinX, signeCos * cosX};
}

// The double pendulum's equations of motion (two unit masses on unit rods, angles from the
// horizontal), the two rows of Lagrange's equations
//   2 a1 + cos d a2 = -2 g cos t1 - sin d w2^2
//   cos d a1 + a2   = -g cos t2   + sin d w1^2,        d = t1 - t2,
// solved by Cramer's rule; the determinant 2 - cos^2 d is at least 1. The sine and cosine of d
// come from those of t1 and t2 by the addition formulas: two evaluations instead of three.
struct Accelerations
{
    double a1;
    double a2;
};

[[gnu::always_inline]] inline Accelerations accelerations(double t1, double t2, double w1, double w2,
                                                          double g)
{
    const SinCos e1 = sinCos(t1);
    const SinCos e2 = sinCos(t2);
    const double cosD = e1.c * e2.c + e1.s * e2.s;
    const double sinD = e1.s * e2.c - e1.c * e2.s;
    const double r1 = -2.0 * g * e1.c - sinD * (w2 * w2);
    const double r2 = -g * e2.c + sinD * (w1 * w1);
    const double inverse = 1.0 / (2.0 - cosD * cosD);
    return Accelerations{(r1 - cosD * r2) * inverse, (2.0 * r2 - cosD * r1) * inverse};
}

// The lanes' states, each a start of the list or idle.
struct Voies
{
    double t1[voies]; // rad
    double t2[voies];
    double w1[voies]; // rad/s
    double w2[voies];
    double pas[voies]; // steps since the lane's start; very negative while idle
    int depart[voies]; // the lane's start in the list, -1 while idle
    int fini[voies];   // set after a step: the lane's run is over (0 or 1)
};

// One classic RK4 step of every lane (Hairer, Norsett & Wanner, Solving Ordinary Differential
// Equations I, section II.1), written over the lanes as one loop without branches, and the tests
// that end a lane's run: a flip, a runaway, the cap. Compiled for three instruction sets, chosen
// when the program starts by what the processor has (GCC's function multiversioning): the same
// operations in the same order, hence the same bits, eight, four or two lanes per instruction.
[[gnu::target_clones("avx512f", "avx2", "default")]] bool avanceVoies(Voies* v, double h, double g,
                                                                      double seuil, double pasMax)
{
    for (int l = 0; l < voies; ++l)
    {
        const double t1 = v->t1[l], t2 = v->t2[l], w1 = v->w1[l], w2 = v->w2[l];
        const Accelerations k1 = accelerations(t1, t2, w1, w2, g);
        const Accelerations k2 =
            accelerations(t1 + h / 2 * w1, t2 + h / 2 * w2, w1 + h / 2 * k1.a1, w2 + h / 2 * k1.a2, g);
        const Accelerations k3 =
            accelerations(t1 + h / 2 * (w1 + h / 2 * k1.a1), t2 + h / 2 * (w2 + h / 2 * k1.a2),
                          w1 + h / 2 * k2.a1, w2 + h / 2 * k2.a2, g);
        const Accelerations k4 = accelerations(t1 + h * (w1 + h / 2 * k2.a1), t2 + h * (w2 + h / 2 * k2.a2),
                                               w1 + h * k3.a1, w2 + h * k3.a2, g);
        const double n1 = t1 + h * w1 + h * h / 6 * (k1.a1 + k2.a1 + k3.a1);
        const double n2 = t2 + h * w2 + h * h / 6 * (k1.a2 + k2.a2 + k3.a2);
        const double m1 = w1 + h / 6 * (k1.a1 + 2 * k2.a1 + 2 * k3.a1 + k4.a1);
        const double m2 = w2 + h / 6 * (k1.a2 + 2 * k2.a2 + 2 * k3.a2 + k4.a2);
        v->t1[l] = n1;
        v->t2[l] = n2;
        v->w1[l] = m1;
        v->w2[l] = m2;
        v->pas[l] = v->pas[l] + 1.0;
    }
    // Bitwise operators: no branch, so that this loop too stays one pass over vector registers.
    int quelqueFin = 0;
    for (int l = 0; l < voies; ++l)
    {
        const int bascule = (std::fabs(v->t1[l] + quartTour) > pi) | (std::fabs(v->t2[l] + quartTour) > pi);
        const int emballe = !(std::fabs(v->w1[l]) <= seuil) | !(std::fabs(v->w2[l]) <= seuil);
        const int fin = bascule | emballe | (v->pas[l] >= pasMax);
        v->fini[l] = fin;
        quelqueFin |= fin;
    }
    return quelqueFin != 0;
}

struct Liste
{
    const double* theta1;
    const double* theta2;
    double w1; // rad/s: the starting velocities, the same for every start
    double w2;
    int nombre;   // starts
    int prochain; // the next start to give a lane
};

// Gives lane l the next start of the list, or leaves it idle at rest, hanging, where it never
// ends. Returns 1 when the lane took a start.
int chargeVoie(Voies* v, int l, Liste* liste)
{
    const bool reste = liste->prochain < liste->nombre;
    const int k = liste->prochain;
    v->depart[l] = reste ? k : -1;
    v->t1[l] = reste ? liste->theta1[k] : -quartTour;
    v->t2[l] = reste ? liste->theta2[k] : -quartTour;
    v->w1[l] = reste ? liste->w1 : 0.0;
    v->w2[l] = reste ? liste->w2 : 0.0;
    v->pas[l] = reste ? 0.0 : -1e300;
    if (reste)
        ++liste->prochain;
    return reste ? 1 : 0;
}
} // namespace

void basculesRapides(const ParametresCarte* p, const double* theta1, const double* theta2, int nombre,
                     double* temps)
{
    const ParametresChaine& c = p->chaine;
    const double h = c.intervalleTemps;
    const double pasMax = static_cast<double>(p->pasMax);
    if (p->pasMax <= 0)
    {
        for (int k = 0; k < nombre; ++k)
            temps[k] = jamaisBasculee;
        return;
    }
    Liste liste{theta1, theta2, c.vitessesDepart[0], c.vitessesDepart[1], nombre, 0};
    Voies v{};
    int actives = 0;
    for (int l = 0; l < voies; ++l)
        actives += chargeVoie(&v, l, &liste);
    while (actives > 0)
    {
        if (!avanceVoies(&v, h, c.gravite, c.seuilVitesse, pasMax))
            continue;
        for (int l = 0; l < voies; ++l)
        {
            if (!v.fini[l] || v.depart[l] < 0)
                continue;
            const bool bascule = std::fabs(v.t1[l] + quartTour) > pi || std::fabs(v.t2[l] + quartTour) > pi;
            const bool emballe =
                !(std::fabs(v.w1[l]) <= c.seuilVitesse) || !(std::fabs(v.w2[l]) <= c.seuilVitesse);
            // The step count times the step, as the chain's simulated time is counted.
            temps[v.depart[l]] = bascule
                                     ? v.pas[l] * h
                                     : (emballe ? std::numeric_limits<double>::quiet_NaN() : jamaisBasculee);
            actives += chargeVoie(&v, l, &liste) - 1;
        }
    }
}
