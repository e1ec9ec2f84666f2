// Dragging a mass of a chain held still, and picking the mass under the pointer (Saisie.h): two
// rods against the closed-form two-link solution, a point out of reach against its straight line,
// a ten-rod chain reaching its targets with the tail carried along and a small gesture bending it
// little, the coincidences where FABRIK's line between two joints is undefined, the mass picked
// under the pointer, a real pendulum's rods of their own lengths from a moved pivot, and the
// inputs that must leave the angles alone.

#include "ArithmetiqueFil.h" // pi
#include "Saisie.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
constexpr double deuxPi = 2 * pi;

struct Point
{
    double x;
    double y;
};

// Mass k of the chain, rebuilt from its angles: the sum of the first k + 1 unit rods.
Point masse(const std::vector<double>& angles, int k)
{
    Point p{0.0, 0.0};
    for (int i = 0; i <= k; ++i)
    {
        p.x += std::cos(angles[static_cast<std::size_t>(i)]);
        p.y += std::sin(angles[static_cast<std::size_t>(i)]);
    }
    return p;
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Drags mass k of the chain to the target with scratch of exactly the size asked.
double tire(std::vector<double>& angles, int k, Point cible)
{
    const int n = static_cast<int>(angles.size());
    std::vector<double> brouillon(static_cast<std::size_t>(2 * (n + 1)));
    return tireMasse(angles.data(), n, k, cible.x, cible.y, brouillon.data());
}

// An angle that agrees with the reference modulo 2 pi and keeps the whole turns of the angle
// before the drag: within pi of it.
void attendsAngle(double obtenu, double reference, double avant, double tolerance)
{
    EXPECT_NEAR(std::remainder(obtenu - reference, deuxPi), 0.0, tolerance) << obtenu << " vs " << reference;
    EXPECT_LE(std::fabs(obtenu - avant), pi) << "whole turns lost: " << avant << " -> " << obtenu;
}

// The rods beyond the dragged mass, bit for bit.
void attendsQueueIntacte(const std::vector<double>& apres, const std::vector<double>& avant, int k)
{
    for (std::size_t i = static_cast<std::size_t>(k) + 1; i < avant.size(); ++i)
        EXPECT_EQ(apres[i], avant[i]) << "rod " << i;
}

// Mass 1 of a three-mass chain: two unit rods from the pivot to a target at distance d < 2 make
// an isosceles triangle, whose angle at the pivot is beta = acos(d / 2) (law of cosines). The
// rods are at atan2(target) +- beta and -+ beta, the elbow (mass 0) on the side of the line from
// the pivot to the target where it was before the drag: FABRIK moves each joint along lines
// through the target or the pivot, which never cross that line.
struct CasDeuxBarres
{
    const char* nom;
    std::vector<double> angles;
    Point cible;
};

TEST(Saisie, DeuxBarresCommeLaSolutionFermee)
{
    const CasDeuxBarres cas[] = {
        {"hanging, bent, a short drag", {-pi / 2 - 0.3, -pi / 2 + 0.4, -pi / 2}, {0.2, -1.7}},
        {"hanging, dragged up to the left", {-pi / 2 + 0.3, -pi / 2 - 0.5, -pi / 2}, {-1.1, 0.4}},
        {"elbow up, dragged across below", {1.2, -0.9, 2.0}, {-0.2, -1.4}},
        {"close to the pivot, folded", {-pi / 2 - 0.2, pi / 2 + 0.3, 0.0}, {0.4, 0.25}},
        {"two whole turns and minus one kept",
         {-pi / 2 + 2 * deuxPi, -pi / 2 - deuxPi + 0.5, 0.1},
         {0.8, -1.0}},
        {"angles running past pi go on past it", {3.0, 3.1, -1.0}, {-1.8, -0.3}},
    };
    for (const CasDeuxBarres& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const Point coude = masse(c.angles, 0);
        const double d = std::hypot(c.cible.x, c.cible.y);
        const double cote = (c.cible.x * coude.y - c.cible.y * coude.x) / d; // > 0: mass 0 to the left
        ASSERT_GT(std::fabs(cote), 0.1) << "the elbow's side must be plain";
        const double s = cote > 0 ? 1.0 : -1.0;
        const double direction = std::atan2(c.cible.y, c.cible.x);
        const double beta = std::acos(d / 2);

        std::vector<double> angles = c.angles;
        const double reste = tire(angles, 1, c.cible);
        EXPECT_LE(reste, 1e-12);
        EXPECT_LE(distance(masse(angles, 1), c.cible), 1e-12);
        attendsAngle(angles[0], direction + s * beta, c.angles[0], 1e-10);
        attendsAngle(angles[1], direction - s * beta, c.angles[1], 1e-10);
        attendsQueueIntacte(angles, c.angles, 1);
    }
}

// Out of reach of the rods up to the mass, the nearest they come is straight toward the target:
// every one of them at atan2(target), the mass short by |target| - (k + 1).
struct CasHorsDePortee
{
    const char* nom;
    std::vector<double> angles;
    int k;
    Point cible;
};

TEST(Saisie, HorsDePorteeDroitVersLaCible)
{
    const CasHorsDePortee cas[] = {
        {"two rods of three, beyond 2", {-pi / 2 - 0.3, -pi / 2 + 0.4, -pi / 2}, 1, {3.0, 1.0}},
        {"seven rods of ten, behind the pivot",
         {-1.2, -1.4, -1.6, -1.8, -1.5, -1.3, -1.0, 0.2, 0.4, -2.0},
         6,
         {-5.0, -6.0}},
        {"exactly at full stretch", {0.3, -0.2, 1.0}, 1, {0.0, 2.0}},
        {"one rod reaches only its circle: inside it", {-pi / 2, 0.5}, 0, {0.3, 0.4}},
        {"one rod, beyond its circle, past pi", {3.0, 0.0}, 0, {-4.0, -0.5}},
        {"three whole turns kept", {-pi / 2 + 3 * deuxPi, -pi / 2 - deuxPi, 0.0}, 1, {-2.5, 0.4}},
    };
    for (const CasHorsDePortee& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const double direction = std::atan2(c.cible.y, c.cible.x);
        std::vector<double> angles = c.angles;
        const double reste = tire(angles, c.k, c.cible);
        const double manque = std::fabs(std::hypot(c.cible.x, c.cible.y) - (c.k + 1));
        EXPECT_NEAR(reste, manque, 1e-12);
        EXPECT_NEAR(distance(masse(angles, c.k), c.cible), manque, 1e-12);
        for (int i = 0; i <= c.k; ++i)
            attendsAngle(angles[static_cast<std::size_t>(i)], direction,
                         c.angles[static_cast<std::size_t>(i)], 1e-13);
        attendsQueueIntacte(angles, c.angles, c.k);
    }
}

// A ten-rod chain swinging with a few bends, its mass 6 (7 rods from the pivot, reach 7).
std::vector<double> chaineDeDix()
{
    std::vector<double> angles;
    for (int i = 0; i < 10; ++i)
        angles.push_back(-pi / 2 + 0.6 * std::sin(1.3 * i + 0.5));
    return angles;
}

TEST(Saisie, ChaineLongueAtteintLaCibleQueueEmportee)
{
    const Point cibles[] = {{2.0, -5.0}, {-3.0, -1.0}, {4.0, 3.0}, {-6.2, 1.0},
                            {0.5, -0.3}, {0.0, 0.0},   {0.0, 6.9}};
    const std::vector<double> avant = chaineDeDix();
    for (const Point& cible : cibles)
    {
        SCOPED_TRACE(testing::Message() << "target (" << cible.x << ", " << cible.y << ")");
        std::vector<double> angles = avant;
        const double reste = tire(angles, 6, cible);
        const double atteint = distance(masse(angles, 6), cible);
        EXPECT_LE(atteint, 1e-9);
        EXPECT_NEAR(reste, atteint, 1e-15);
        attendsQueueIntacte(angles, avant, 6);
        // The tail is carried along: each mass beyond keeps its offset from the dragged one.
        const Point decalageAvant{masse(avant, 9).x - masse(avant, 6).x,
                                  masse(avant, 9).y - masse(avant, 6).y};
        EXPECT_NEAR(masse(angles, 9).x - masse(angles, 6).x, decalageAvant.x, 1e-12);
        EXPECT_NEAR(masse(angles, 9).y - masse(angles, 6).y, decalageAvant.y, 1e-12);
    }
}

// A gesture of delta = 0.01 rod lengths, in eight directions. In a FABRIK pass each joint moves to
// the nearest point of a unit circle whose centre moved by some e, so by at most e (its distance to
// the new centre is within e of 1). The first backward pass thus moves every joint by at most
// delta, the forward pass after it by at most delta again (the pivot's move back): 2 delta in
// all, and a unit rod whose two ends move by 2 delta turns by at most 2 asin(2 delta), about
// 4 delta = 0.04 rad. The later iterations move the joints by twice what the end still misses,
// a small part of delta for a chain bent well away from straight as this one (mass 6 at 6.4 of
// its reach of 7; its rods turn by about delta). Near straight no solver keeps to that: the
// reach grows as the square of the bends. A solver that let the shape go would turn them by
// tenths of a radian.
TEST(Saisie, PetitGestePlieAPeine)
{
    constexpr double delta = 0.01;
    const std::vector<double> avant = chaineDeDix();
    const Point depart = masse(avant, 6);
    for (int d = 0; d < 8; ++d)
    {
        const double phi = d * pi / 4;
        SCOPED_TRACE(testing::Message() << "direction " << d << " pi/4");
        const Point cible{depart.x + delta * std::cos(phi), depart.y + delta * std::sin(phi)};
        std::vector<double> angles = avant;
        EXPECT_LE(tire(angles, 6, cible), 1e-9);
        for (std::size_t i = 0; i < angles.size(); ++i)
            EXPECT_LE(std::fabs(angles[i] - avant[i]), 4 * delta) << "rod " << i;
    }
}

// Where FABRIK's line between two joints is undefined (a joint exactly on the next one, the
// target put on a mass's own bits) the rod keeps its direction: the chain still reaches the
// target, with no NaN. The target at the pivot, which folded rods reach. And the cases where
// nothing can move: rods straight along the line through the target (no side to bend toward),
// one rod toward the pivot (no direction), a mass already on the target; their angles stay to
// the bit, the distance left is returned.
struct CasCoincidence
{
    const char* nom;
    std::vector<double> angles;
    int k;
    Point cible;
    double resteAttendu; // 0: reached within 1e-12; otherwise this far
    bool intacte;        // the angles stay to the bit
};

TEST(Saisie, CoincidencesSansDivisionParZero)
{
    const std::vector<double> pliee = {-1.0, 0.5, 2.5, 0.0};
    const std::vector<double> axe(4, 0.0);        // masses at (1, 0) (2, 0) (3, 0) (4, 0), exactly
    const std::vector<double> pendue(4, -pi / 2); // within 1e-16 of the vertical axis
    const std::vector<double> dix = chaineDeDix();
    const CasCoincidence cas[] = {
        {"bent, mass 2 exactly onto mass 1", pliee, 2, masse(pliee, 1), 0.0, false},
        {"bent, mass 3 exactly onto mass 2", pliee, 3, masse(pliee, 2), 0.0, false},
        {"bent, mass 2 to the pivot", pliee, 2, {0.0, 0.0}, 0.0, false},
        {"hanging, mass 1 to the pivot", pendue, 1, {0.0, 0.0}, 0.0, false},
        {"hanging, mass 3 up onto mass 1", pendue, 3, {0.0, -2.0}, 0.0, false},
        {"on the x axis, mass 3 onto mass 1", axe, 3, {2.0, 0.0}, 0.0, false},
        {"on the x axis, mass 3 to the pivot", axe, 3, {0.0, 0.0}, 0.0, false},
        {"on the x axis, mass 1 onto mass 0: straight, stays", axe, 1, {1.0, 0.0}, 1.0, true},
        {"one rod to the pivot: no direction, stays", {0.7, 0.2}, 0, {0.0, 0.0}, 1.0, true},
        {"already on the target: stays", dix, 6, masse(dix, 6), 0.0, true},
    };
    for (const CasCoincidence& c : cas)
    {
        SCOPED_TRACE(c.nom);
        std::vector<double> angles = c.angles;
        const double reste = tire(angles, c.k, c.cible);
        for (double a : angles)
            ASSERT_TRUE(std::isfinite(a));
        if (c.resteAttendu == 0.0)
        {
            EXPECT_LE(reste, 1e-12);
            EXPECT_LE(distance(masse(angles, c.k), c.cible), 1e-12);
        }
        else
        {
            EXPECT_NEAR(reste, c.resteAttendu, 1e-15);
        }
        if (c.intacte)
        {
            EXPECT_EQ(std::memcmp(angles.data(), c.angles.data(), sizeof(double) * angles.size()), 0);
        }
        attendsQueueIntacte(angles, c.angles, c.k);
    }
}

// The mass under the pointer: the nearest within the radius, the first of two at the same
// distance, none beyond it.
struct CasPlusProche
{
    const char* nom;
    std::vector<double> angles;
    Point point;
    double rayon;
    int attendue;
};

TEST(Saisie, MasseLaPlusProche)
{
    const std::vector<double> droite(4, 0.0); // masses at (1, 0) (2, 0) (3, 0) (4, 0), exactly
    const std::vector<double> repliee = {0.0, pi / 2, pi, -pi / 2}; // back near the pivot
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CasPlusProche cas[] = {
        {"on one mass", droite, {2.1, 0.1}, 0.5, 1},
        {"two within the radius, the nearer", droite, {2.6, 0.0}, 1.0, 2},
        {"tie: the smaller index", droite, {2.5, 0.0}, 1.0, 1},
        {"exactly at the radius counts", droite, {1.0, 0.5}, 0.5, 0},
        {"none within the radius", droite, {0.0, 1.0}, 0.5, -1},
        {"the last mass, folded back, nearer than the first", repliee, {0.1, 0.1}, 1.0, 3},
        {"the first mass alone within a smaller radius", repliee, {0.9, -0.1}, 0.2, 0},
        {"negative radius", droite, {2.0, 0.0}, -1.0, -1},
        {"NaN point", droite, {nan, 0.0}, 1.0, -1},
        {"NaN radius", droite, {2.0, 0.0}, nan, -1},
        {"no masses", {}, {0.0, 0.0}, 10.0, -1},
    };
    for (const CasPlusProche& c : cas)
    {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(masseLaPlusProche(c.angles.data(), static_cast<int>(c.angles.size()), c.point.x, c.point.y,
                                    c.rayon),
                  c.attendue);
    }
}

// A real pendulum's shape: rods of lengths 0.3, 1.2, 0.5 and 0.8 m hung from a pivot moved to
// (0.4, -0.25). Its masses rebuilt from the angles with those lengths, independently of the code.
const std::vector<double> longueursReelles = {0.3, 1.2, 0.5, 0.8};
const FormeChaine formeReelle = {longueursReelles.data(), 0.4, -0.25};

Point masseReelle(const std::vector<double>& angles, int k)
{
    Point p{formeReelle.pivotX, formeReelle.pivotY};
    for (std::size_t i = 0; i <= static_cast<std::size_t>(k); ++i)
    {
        p.x += longueursReelles[i] * std::cos(angles[i]);
        p.y += longueursReelles[i] * std::sin(angles[i]);
    }
    return p;
}

double tireReelle(std::vector<double>& angles, int k, Point cible)
{
    std::vector<double> brouillon(2 * (angles.size() + 1));
    return tireMasse(angles.data(), static_cast<int>(angles.size()), k, cible.x, cible.y, brouillon.data(),
                     &formeReelle);
}

// Mass 1 dragged: the two rods from the pivot make a triangle of sides 0.3, 1.2 and d, whose
// angle at the pivot is acos((0.3^2 + d^2 - 1.2^2) / (2 0.3 d)) (law of cosines), on the elbow's
// side as before; out of reach (d > 1.5) both rods point straight at the target from the pivot.
// Mass 3 reaches a target inside its 2.8 m, the rods keeping their lengths as the masses rebuilt
// with them show. The pick takes the nearest real mass, where unit rods would put another.
TEST(Saisie, ChaineReelleSesLongueursEtSonPivot)
{
    const std::vector<double> avant = {-pi / 2 - 0.4, -pi / 2 + 0.3, -pi / 2 + 0.2, -pi / 2 - 0.1};
    const Point cibles[] = {{0.9, -1.1}, {-0.3, -0.9}, {1.4, -0.5}};
    for (const Point& cible : cibles)
    {
        SCOPED_TRACE(testing::Message() << "mass 1 to (" << cible.x << ", " << cible.y << ")");
        const Point coude = masseReelle(avant, 0);
        const double dx = cible.x - formeReelle.pivotX, dy = cible.y - formeReelle.pivotY;
        const double d = std::hypot(dx, dy);
        const double cote = dx * (coude.y - formeReelle.pivotY) - dy * (coude.x - formeReelle.pivotX);
        const double beta = std::acos((0.09 + d * d - 1.44) / (2 * 0.3 * d));
        std::vector<double> angles = avant;
        EXPECT_LE(tireReelle(angles, 1, cible), 1e-12);
        EXPECT_LE(distance(masseReelle(angles, 1), cible), 1e-11);
        attendsAngle(angles[0], std::atan2(dy, dx) + (cote > 0 ? beta : -beta), avant[0], 1e-9);
        attendsQueueIntacte(angles, avant, 1);
    }
    {
        SCOPED_TRACE("mass 1 out of reach");
        const Point cible{-1.0, -1.5};
        const double direction = std::atan2(cible.y - formeReelle.pivotY, cible.x - formeReelle.pivotX);
        std::vector<double> angles = avant;
        const double manque = std::hypot(cible.x - formeReelle.pivotX, cible.y - formeReelle.pivotY) - 1.5;
        EXPECT_NEAR(tireReelle(angles, 1, cible), manque, 1e-12);
        attendsAngle(angles[0], direction, avant[0], 1e-13);
        attendsAngle(angles[1], direction, avant[1], 1e-13);
    }
    {
        SCOPED_TRACE("mass 3 within reach");
        const Point cible{1.5, -1.2};
        std::vector<double> angles = avant;
        EXPECT_LE(tireReelle(angles, 3, cible), 1e-9);
        EXPECT_LE(distance(masseReelle(angles, 3), cible), 1e-9);
    }
    // The real masses 0 and 1 (near (0.28, -0.53) and (0.64, -1.67)) are picked at their places;
    // where unit rods from the origin would put mass 0 (near (-0.39, -0.92)) there is none.
    const Point m0 = masseReelle(avant, 0), m1 = masseReelle(avant, 1), unite = masse(avant, 0);
    const int n = static_cast<int>(avant.size());
    double d = -1.0;
    EXPECT_EQ(masseLaPlusProche(avant.data(), n, m1.x + 0.02, m1.y, 0.1, &formeReelle, &d), 1);
    EXPECT_NEAR(d, 0.02, 1e-12);
    EXPECT_EQ(masseLaPlusProche(avant.data(), n, m0.x, m0.y - 0.03, 0.1, &formeReelle), 0);
    EXPECT_EQ(masseLaPlusProche(avant.data(), n, unite.x, unite.y, 0.1, &formeReelle), -1);
    EXPECT_EQ(masseLaPlusProche(avant.data(), n, unite.x, unite.y, 0.1), 0);
}

// Inputs that name no mass or no point leave the angles alone and answer NaN.
struct CasDegenere
{
    const char* nom;
    int n;
    int k;
    Point cible;
};

TEST(Saisie, EntreesDegenereesLaissentLesAngles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infini = std::numeric_limits<double>::infinity();
    const CasDegenere cas[] = {
        {"no rods", 0, 0, {1.0, 0.0}},
        {"negative count", -3, 0, {1.0, 0.0}},
        {"mass -1", 4, -1, {1.0, 0.0}},
        {"mass n", 4, 4, {1.0, 0.0}},
        {"x NaN", 4, 2, {nan, 0.5}},
        {"y NaN", 4, 2, {0.5, nan}},
        {"infinite target", 4, 2, {infini, 0.0}},
    };
    const std::vector<double> avant = {-1.0, -2.0, 0.5, 3.5};
    for (const CasDegenere& c : cas)
    {
        SCOPED_TRACE(c.nom);
        std::vector<double> angles = avant;
        std::vector<double> brouillon(2 * (avant.size() + 1));
        EXPECT_TRUE(std::isnan(tireMasse(angles.data(), c.n, c.k, c.cible.x, c.cible.y, brouillon.data())));
        EXPECT_EQ(std::memcmp(angles.data(), avant.data(), sizeof(double) * avant.size()), 0);
    }
}
} // namespace
