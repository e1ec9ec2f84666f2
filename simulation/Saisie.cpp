// Dragging a mass of a chain held still, and picking the mass under the pointer (Saisie.h).
//
// The drag is FABRIK (Aristidou & Lasenby, "FABRIK: a fast, iterative solver for the inverse
// kinematics problem", Graphical Models 73, 2011, section 4.1) on the joints from the pivot to the
// dragged mass, in Cartesian positions kept in the scratch array:
//
//   brouillon:  | x_0 x_1 ... x_m | y_0 y_1 ... y_m |     joint 0 the pivot, joint j the end of
//                                                          rod j - 1, m = masse + 1 rods
//
// Each iteration is a backward pass, which puts the end on the target and every joint back at unit
// distance from the one after it, along the line joining them, then a forward pass, which puts the
// pivot back at the origin and every joint at unit distance from the one before it. Each move of a
// joint is the shortest that gives its rod its length back, which is why the shape changes as
// little as the target asks. The angles are then read off the rods.

#include "Saisie.h"

#include "ArithmetiqueFil.h" // sinusCosinusFil, arcTangente2Fil

#include <cmath>  // std::sqrt, std::hypot, std::nearbyint, std::isfinite
#include <limits> // std::numeric_limits<double>::quiet_NaN

namespace
{
constexpr double deuxPi = 2 * pi; // the double nearest 2 pi
// Rod lengths: how close to the target the end must come for FABRIK to stop.
constexpr double tolerance = 1e-12;
// FABRIK converges linearly, slowest near a straight chain; past this it stops where it is.
constexpr int iterationsMax = 200;

// The joints' positions, each array of m + 1.
struct Articulations
{
    double* x;
    double* y;
};

void placeArticulations(const double* angles, int m, Articulations p)
{
    p.x[0] = 0.0;
    p.y[0] = 0.0;
    for (int j = 0; j < m; ++j)
    {
        const SinusCosinus a = sinusCosinusFil(angles[j]);
        p.x[j + 1] = p.x[j] + a.cosinus;
        p.y[j + 1] = p.y[j] + a.sinus;
    }
}

// Moves the point (px, py) to unit distance from the centre (cx, cy) along the line joining them.
// When the two coincide that line is undefined: the point goes along (ax, ay), the rod's direction
// before the pass (of length 1 to rounding, since every pass leaves all the rods of length 1).
void rameneAUnite(double cx, double cy, double& px, double& py, double ax, double ay)
{
    double dx = px - cx;
    double dy = py - cy;
    double longueur = std::sqrt(dx * dx + dy * dy);
    if (!(longueur > 0.0))
    {
        dx = ax;
        dy = ay;
        longueur = std::sqrt(dx * dx + dy * dy);
    }
    px = cx + dx / longueur;
    py = cy + dy / longueur;
}

// From the target back to the pivot: the end on the target, each joint pulled after the next.
void passeArriere(Articulations p, int m, double cibleX, double cibleY)
{
    double suivantX = p.x[m]; // the next joint's position before it moved
    double suivantY = p.y[m];
    p.x[m] = cibleX;
    p.y[m] = cibleY;
    for (int j = m - 1; j >= 0; --j)
    {
        const double ancienX = p.x[j];
        const double ancienY = p.y[j];
        rameneAUnite(p.x[j + 1], p.y[j + 1], p.x[j], p.y[j], ancienX - suivantX, ancienY - suivantY);
        suivantX = ancienX;
        suivantY = ancienY;
    }
}

// From the pivot out to the end: the pivot at the origin, each joint pulled after the previous.
void passeAvant(Articulations p, int m)
{
    double precedentX = p.x[0]; // the previous joint's position before it moved
    double precedentY = p.y[0];
    p.x[0] = 0.0;
    p.y[0] = 0.0;
    for (int j = 1; j <= m; ++j)
    {
        const double ancienX = p.x[j];
        const double ancienY = p.y[j];
        rameneAUnite(p.x[j - 1], p.y[j - 1], p.x[j], p.y[j], ancienX - precedentX, ancienY - precedentY);
        precedentX = ancienX;
        precedentY = ancienY;
    }
}

double ecartFin(Articulations p, int m, double cibleX, double cibleY)
{
    const double dx = p.x[m] - cibleX;
    const double dy = p.y[m] - cibleY;
    return std::sqrt(dx * dx + dy * dy);
}

// The angle of direction `direction` (rad, in [-pi, pi]) that is closest to `ancien`: the same
// whole turns, so that an angle that ran past pi goes on from there.
double gardeTours(double direction, double ancien)
{
    return direction + deuxPi * std::nearbyint((ancien - direction) / deuxPi);
}

// The distance between the end of the first m rods, rebuilt from their angles, and the target.
double distanceRestante(const double* angles, int m, double cibleX, double cibleY)
{
    double x = 0.0;
    double y = 0.0;
    for (int j = 0; j < m; ++j)
    {
        const SinusCosinus a = sinusCosinusFil(angles[j]);
        x += a.cosinus;
        y += a.sinus;
    }
    return std::hypot(cibleX - x, cibleY - y);
}
} // namespace

double tireMasse(double* angles, int n, int masse, double x, double y, double* brouillon)
{
    if (n < 1 || masse < 0 || masse >= n || !std::isfinite(x) || !std::isfinite(y))
        return std::numeric_limits<double>::quiet_NaN();
    const int m = masse + 1;
    const double distancePivot = std::hypot(x, y);
    if (distancePivot >= m || m == 1)
    {
        // Out of reach (one rod reaches only its circle): the rods straight toward the target,
        // which is where FABRIK's passes end too. At the pivot a single rod has no direction to
        // take, and keeps its own.
        if (distancePivot > 0.0)
        {
            const double direction = arcTangente2Fil(y, x);
            for (int j = 0; j < m; ++j)
                angles[j] = gardeTours(direction, angles[j]);
        }
        return distanceRestante(angles, m, x, y);
    }

    const Articulations p{brouillon, brouillon + (m + 1)};
    placeArticulations(angles, m, p);
    bool bouge = false;
    for (int k = 0; k < iterationsMax && ecartFin(p, m, x, y) > tolerance; ++k)
    {
        passeArriere(p, m, x, y);
        passeAvant(p, m);
        bouge = true;
    }
    // A mass already on the target keeps its angles to the bit, not their rebuilt roundings.
    if (bouge)
        for (int j = 0; j < m; ++j)
            angles[j] = gardeTours(arcTangente2Fil(p.y[j + 1] - p.y[j], p.x[j + 1] - p.x[j]), angles[j]);
    return distanceRestante(angles, m, x, y);
}

int masseLaPlusProche(const double* angles, int n, double x, double y, double rayon)
{
    int plusProche = -1;
    double meilleure = 0.0;
    double xMasse = 0.0;
    double yMasse = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const SinusCosinus a = sinusCosinusFil(angles[k]);
        xMasse += a.cosinus;
        yMasse += a.sinus;
        const double distance = std::hypot(xMasse - x, yMasse - y);
        // Strictly nearer only: of two at the same distance, the first found keeps it.
        if (distance <= rayon && (plusProche < 0 || distance < meilleure))
        {
            plusProche = k;
            meilleure = distance;
        }
    }
    return plusProche;
}
