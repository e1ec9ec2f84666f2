#pragma once

// A hand on the chain: the geometry of dragging one mass of a chain held still, and of picking the
// mass under the pointer. Pure geometry on the angles, with the chain's conventions (Chaine.h):
// rod i of length l_i along (cos theta_i, sin theta_i) with the vertical axis up, hung from the
// pivot, mass k at the end of rod k. The shape (FormeChaine) gives the lengths and the pivot's
// place; without one the rods are of unit length and the pivot at the origin, and lengths are in
// rod lengths. Nothing is allocated.

// A chain's rods and pivot: the N lengths (nullptr: every rod 1) and where the pivot is, in the
// lengths' unit (a real pendulum's lisLongueurs and positionPivot).
struct FormeChaine
{
    const double* longueurs;
    double pivotX;
    double pivotY;
};

// Moves mass `masse` (0-based) of a chain of n rods toward the point (x, y), as a hand dragging it
// would, and returns the distance left between the mass and the point.
//
// The rods from the pivot to the mass bend as little as possible from their shape before the
// drag: FABRIK (Aristidou & Lasenby, "FABRIK: a fast, iterative solver for the inverse kinematics
// problem", Graphical Models 73, 2011), the pivot fixed and every rod's length kept. A point out
// of their reach leaves those rods straight toward it. The rods beyond the mass keep their angles:
// the tail is carried along without turning. Each new angle keeps the whole turns of the old one
// (it is the one closest to it modulo 2 pi), so that a readout of the angles does not jump by 2 pi.
//
// FABRIK needs a side to bend toward: rods lying straight along the line from the pivot through
// the point are a fixed point of its passes and stay as they are. Close to straight, or folded
// back onto themselves (a point near the pivot), it converges slowly and may stop short of the
// point after its 200 iterations; a drag that goes on takes it further at each call. The distance
// returned tells either case.
//
// angles     the n angles (rad), read and rewritten in place; only angles[0 .. masse] change
// brouillon  scratch of at least 2 (n + 1) doubles
// forme       the rods' lengths and the pivot (nullptr: unit rods from the origin)
// Returns the distance between the mass, rebuilt from the new angles, and the point: about 1e-12
// of the rods' mean length or less once the point is reached, the shortfall when it is out of
// reach. With n < 1, masse outside [0, n - 1] or a point that is not finite (NaN, infinite), the
// angles are left as they were and the result is NaN.
double tireMasse(double* angles, int n, int masse, double x, double y, double* brouillon,
                 const FormeChaine* forme = nullptr);

// The mass (0-based) nearest to the point (x, y) among those at most `rayon` from it; of two at
// the same distance, the one of the smaller index. -1 when none is that close (and for n < 1 or a
// point or radius that is NaN). *distance, when asked, gets the picked mass's distance.
int masseLaPlusProche(const double* angles, int n, double x, double y, double rayon,
                      const FormeChaine* forme = nullptr, double* distance = nullptr);
