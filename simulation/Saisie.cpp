// Dragging a mass of a chain held still, and picking the mass under the pointer (Saisie.h).
//
// The drag is FABRIK (Aristidou & Lasenby, "FABRIK: a fast, iterative solver for the inverse
// kinematics problem", Graphical Models 73, 2011, section 4.1) on the joints from the pivot to the
// dragged mass, in Cartesian positions kept in the scratch array:
//
//   brouillon:  | x_0 x_1 ... x_m | y_0 y_1 ... y_m |     joint 0 the pivot, joint j the end of
//                                                          rod j - 1, m = masse + 1 rods
//
// Each iteration is a backward pass, which puts the end on the target and every joint back at its
// rod's length from the one after it, along the line joining them, then a forward pass, which puts
// the pivot back in its place and every joint at its rod's length from the one before it. Each move of a
// joint is the shortest that gives its rod its length back, which is why the shape changes as
// little as the target asks. The angles are then read off the rods.

#include "Saisie.h"

#include "ArithmetiqueFil.h" // sinusCosinusFil, arcTangente2Fil

#include <cmath>  // std::sqrt, std::hypot, std::nearbyint, std::isfinite
#include <limits> // std::numeric_limits<double>::quiet_NaN

namespace
{
constexpr double deuxPi = 2 * pi; // the double nearest 2 pi
// Mean rod lengths: how close to the target the end must come for FABRIK to stop.
constexpr double tolerance = 1e-12;
// Unit rods hung from the origin: the shape of a chain given none.
constexpr FormeChaine formeUnite = {nullptr, 0.0, 0.0};

double longueur(const FormeChaine& f, int j)
{
    return f.longueurs != nullptr ? f.longueurs[j] : 1.0;
}
// FABRIK converges linearly, slowest near a straight chain; past this it stops where it is.
constexpr int iterationsMax = 200;

// The joints' positions, each array of m + 1.
struct Articulations
{
    double* x;
    double* y;
};

void placeArticulations(const double* angles, int m, const FormeChaine& f, Articulations p)
{
    p.x[0] = f.pivotX;
    p.y[0] = f.pivotY;
    for (int j = 0; j < m; ++j)
    {
        const SinusCosinus a = sinusCosinusFil(angles[j]);
        const double l = longueur(f, j);
        p.x[j + 1] = p.x[j] + l * a.cosinus;
        p.y[j + 1] = p.y[j] + l * a.sinus;
    }
}

// Moves the point (px, py) to distance l from the centre (cx, cy) along the line joining them.
// When the two coincide that line is undefined: the point goes along (ax, ay), the rod's direction
// before the pass (of length l to rounding, since every pass leaves all the rods their lengths).
void rameneA(double l, double cx, double cy, double& px, double& py, double ax, double ay)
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
    px = cx + dx / longueur * l;
    py = cy + dy / longueur * l;
}

// From the target back to the pivot: the end on the target, each joint pulled after the next.
void passeArriere(Articulations p, int m, const FormeChaine& f, double cibleX, double cibleY)
{
    double suivantX = p.x[m]; // the next joint's position before it moved
    double suivantY = p.y[m];
    p.x[m] = cibleX;
    p.y[m] = cibleY;
    for (int j = m - 1; j >= 0; --j)
    {
        const double ancienX = p.x[j];
        const double ancienY = p.y[j];
        rameneA(longueur(f, j), p.x[j + 1], p.y[j + 1], p.x[j], p.y[j], ancienX - suivantX, ancienY - suivantY);
        suivantX = ancienX;
        suivantY = ancienY;
    }
}

// From the pivot out to the end: the pivot in its place, each joint pulled after the previous.
void passeAvant(Articulations p, int m, const FormeChaine& f)
{
    double precedentX = p.x[0]; // the previous joint's position before it moved
    double precedentY = p.y[0];
    p.x[0] = f.pivotX;
    p.y[0] = f.pivotY;
    for (int j = 1; j <= m; ++j)
    {
        const double ancienX = p.x[j];
        const double ancienY = p.y[j];
        rameneA(longueur(f, j - 1), p.x[j - 1], p.y[j - 1], p.x[j], p.y[j], ancienX - precedentX,
                ancienY - precedentY);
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
double distanceRestante(const double* angles, int m, const FormeChaine& f, double cibleX, double cibleY)
{
    double x = f.pivotX;
    double y = f.pivotY;
    for (int j = 0; j < m; ++j)
    {
        const SinusCosinus a = sinusCosinusFil(angles[j]);
        const double l = longueur(f, j);
        x += l * a.cosinus;
        y += l * a.sinus;
    }
    return std::hypot(cibleX - x, cibleY - y);
}
} // namespace

double tireMasse(double* angles, int n, int masse, double x, double y, double* brouillon, const FormeChaine* forme)
{
    if (n < 1 || masse < 0 || masse >= n || !std::isfinite(x) || !std::isfinite(y))
        return std::numeric_limits<double>::quiet_NaN();
    const FormeChaine& f = forme != nullptr ? *forme : formeUnite;
    const int m = masse + 1;
    double portee = 0.0;
    for (int j = 0; j < m; ++j)
        portee += longueur(f, j);
    const double dx = x - f.pivotX;
    const double dy = y - f.pivotY;
    const double distancePivot = std::hypot(dx, dy);
    if (distancePivot >= portee || m == 1)
    {
        // Out of reach (one rod reaches only its circle): the rods straight toward the target,
        // which is where FABRIK's passes end too. At the pivot a single rod has no direction to
        // take, and keeps its own.
        if (distancePivot > 0.0)
        {
            const double direction = arcTangente2Fil(dy, dx);
            for (int j = 0; j < m; ++j)
                angles[j] = gardeTours(direction, angles[j]);
        }
        return distanceRestante(angles, m, f, x, y);
    }

    const Articulations p{brouillon, brouillon + (m + 1)};
    placeArticulations(angles, m, f, p);
    const double seuil = tolerance * (portee / m);
    bool bouge = false;
    for (int k = 0; k < iterationsMax && ecartFin(p, m, x, y) > seuil; ++k)
    {
        passeArriere(p, m, f, x, y);
        passeAvant(p, m, f);
        bouge = true;
    }
    // A mass already on the target keeps its angles to the bit, not their rebuilt roundings.
    if (bouge)
        for (int j = 0; j < m; ++j)
            angles[j] = gardeTours(arcTangente2Fil(p.y[j + 1] - p.y[j], p.x[j + 1] - p.x[j]), angles[j]);
    return distanceRestante(angles, m, f, x, y);
}

int masseLaPlusProche(const double* angles, int n, double x, double y, double rayon, const FormeChaine* forme,
                      double* distanceMasse)
{
    const FormeChaine& f = forme != nullptr ? *forme : formeUnite;
    int plusProche = -1;
    double meilleure = 0.0;
    double xMasse = f.pivotX;
    double yMasse = f.pivotY;
    for (int k = 0; k < n; ++k)
    {
        const SinusCosinus a = sinusCosinusFil(angles[k]);
        const double l = longueur(f, k);
        xMasse += l * a.cosinus;
        yMasse += l * a.sinus;
        const double distance = std::hypot(xMasse - x, yMasse - y);
        // Strictly nearer only: of two at the same distance, the first found keeps it.
        if (distance <= rayon && (plusProche < 0 || distance < meilleure))
        {
            plusProche = k;
            meilleure = distance;
        }
    }
    if (plusProche >= 0 && distanceMasse != nullptr)
        *distanceMasse = meilleure;
    return plusProche;
}
