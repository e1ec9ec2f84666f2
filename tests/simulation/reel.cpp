// The real pendulum (ChaineReelle.h): masses, lengths, friction, drag and a driven pivot, with
// every integrator and both acceleration methods. Against closed forms and laws: the normal modes
// of the double pendulum (the 2 x 2 generalised eigenproblem) and of a chain of unequal rods (a
// generalised eigen-solve done here by bisection on det(K - w^2 M)), the damped pendulum's decay
// and shifted frequency, Kapitza's inverted pendulum, parametric resonance, the energy balance
// E + D - W - travailMain, and the parameters that prepareChaine refuses.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "ChaineVoies.h" // voiesPossibles

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double g = 9.81; // m/s^2

// One integrator with one acceleration method (RATTLE takes none).
struct Schema
{
    const char* nom;
    Integrateur integrateur;
    MethodeAccelerations methode;
};

const Schema schemas[] = {
    {"euler/dense", Integrateur::Euler, MethodeAccelerations::Dense},
    {"euler/lineaire", Integrateur::Euler, MethodeAccelerations::Lineaire},
    {"four-stage/dense", Integrateur::QuatreEtapes, MethodeAccelerations::Dense},
    {"four-stage/lineaire", Integrateur::QuatreEtapes, MethodeAccelerations::Lineaire},
    {"rk4/dense", Integrateur::RK4Classique, MethodeAccelerations::Dense},
    {"rk4/lineaire", Integrateur::RK4Classique, MethodeAccelerations::Lineaire},
    {"rattle", Integrateur::Rattle, MethodeAccelerations::Lineaire},
    {"rattle4", Integrateur::Rattle4, MethodeAccelerations::Lineaire},
};

bool estEuler(const Schema& s)
{
    return s.integrateur == Integrateur::Euler;
}

// A real pendulum's description; empty vectors: the parameter's default.
struct Pendule
{
    std::vector<double> masses;
    std::vector<double> longueurs;
    std::vector<double> frottements;
    std::vector<double> trainees;
    MouvementPivot pivot{};
};

const double* donnees(const std::vector<double>& v)
{
    return v.empty() ? nullptr : v.data();
}

struct ChaineReelle
{
    Chaine chaine{};
    ChaineReelle(const Schema& s, const Pendule& p, const std::vector<double>& angles, const std::vector<double>& vitesses,
                 double h)
    {
        ParametresChaine q{static_cast<int>(angles.size()), s.integrateur, h, 1e9, g, angles.data(),
                           vitesses.data(), s.methode};
        q.valeursMasses = donnees(p.masses);
        q.longueurs = donnees(p.longueurs);
        q.frottementsArticulations = donnees(p.frottements);
        q.trainees = donnees(p.trainees);
        q.pivot = p.pivot;
        EXPECT_EQ(prepareChaine(&chaine, &q), 0);
    }
    ~ChaineReelle()
    {
        libereChaine(&chaine);
    }
    bool avance(long pas)
    {
        for (long k = 1; k <= pas; ++k)
            if (avancePas(&chaine, k) != IssuePas::Fait)
            {
                ADD_FAILURE() << "step " << k;
                return false;
            }
        return true;
    }
    double angle(int i) const
    {
        return lisPositions(&chaine)[i];
    }
    double bilan() const
    {
        return energiesChaine(&chaine).totale + energieDissipee(&chaine) - travailPivot(&chaine) -
               travailMain(&chaine);
    }
};

// The angular frequency of a signal from its upward zero crossings (linear interpolation between
// steps), over the crossings after the first.
struct Passages
{
    double premier = -1.0;
    double dernier = -1.0;
    int nombre = 0;
    double precedent = 0.0;
    void ajoute(double t, double h, double valeur)
    {
        if (precedent < 0.0 && valeur >= 0.0 && t > 0.0)
        {
            const double instant = t - h * valeur / (valeur - precedent);
            if (nombre == 0)
                premier = instant;
            dernier = instant;
            ++nombre;
        }
        precedent = valeur;
    }
    double pulsation() const
    {
        return 2 * pi * (nombre - 1) / (dernier - premier);
    }
};

// ---- Normal modes ----

// Small oscillations about the hanging state, th_i = -pi/2 + phi_i: M phi'' = -K phi with
// M_ij = l_i l_j mu_max(i,j), K = diag(g mu_i l_i), mu_i the masses from i on.
struct Lineaire
{
    std::size_t n;
    std::vector<double> m;
    std::vector<double> k;
};

Lineaire linearise(const std::vector<double>& masses, const std::vector<double>& longueurs)
{
    const std::size_t n = masses.size();
    std::vector<double> mu(n);
    double s = 0.0;
    for (std::size_t i = n; i-- > 0;)
        mu[i] = s += masses[i];
    Lineaire l{n, std::vector<double>(n * n), std::vector<double>(n * n, 0.0)};
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t j = 0; j < n; ++j)
            l.m[i * n + j] = longueurs[i] * longueurs[j] * mu[i > j ? i : j];
        l.k[i * n + i] = g * mu[i] * longueurs[i];
    }
    return l;
}

// det(K - lambda M) by elimination with partial pivoting.
double determinant(const Lineaire& l, double lambda)
{
    const std::size_t n = l.n;
    std::vector<double> a(n * n);
    for (std::size_t i = 0; i < n * n; ++i)
        a[i] = l.k[i] - lambda * l.m[i];
    double d = 1.0;
    for (std::size_t c = 0; c < n; ++c)
    {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c]))
                p = r;
        if (p != c)
        {
            for (std::size_t j = 0; j < n; ++j)
                std::swap(a[p * n + j], a[c * n + j]);
            d = -d;
        }
        d *= a[c * n + c];
        for (std::size_t r = c + 1; r < n; ++r)
        {
            const double f = a[r * n + c] / a[c * n + c];
            for (std::size_t j = c; j < n; ++j)
                a[r * n + j] -= f * a[c * n + j];
        }
    }
    return d;
}

// The eigenvalues w^2, by scanning for sign changes of the determinant and bisecting.
std::vector<double> valeursPropres(const Lineaire& l, double lambdaMax)
{
    std::vector<double> valeurs;
    const int pas = 20000;
    double a = 0.0, fa = determinant(l, 0.0);
    for (int k = 1; k <= pas; ++k)
    {
        const double b = lambdaMax * k / pas, fb = determinant(l, b);
        if ((fa < 0.0) != (fb < 0.0))
        {
            double x = a, y = b, fx = fa;
            for (int i = 0; i < 200; ++i)
            {
                const double mid = (x + y) / 2, fm = determinant(l, mid);
                if ((fm < 0.0) == (fx < 0.0))
                    x = mid, fx = fm;
                else
                    y = mid;
            }
            valeurs.push_back((x + y) / 2);
        }
        a = b;
        fa = fb;
    }
    return valeurs;
}

// The mode shape of eigenvalue lambda: phi_0 = 1, the other rows of (K - lambda M) phi = 0 solved.
std::vector<double> formePropre(const Lineaire& l, double lambda)
{
    const std::size_t n = l.n, r = n - 1;
    std::vector<double> phi(n, 1.0);
    if (r == 0)
        return phi;
    // Rows 1 .. n-1, unknowns phi_1 .. phi_(n-1), phi_0 = 1 to the right.
    std::vector<double> a(r * (r + 1));
    for (std::size_t i = 0; i < r; ++i)
    {
        for (std::size_t j = 0; j < r; ++j)
            a[i * (r + 1) + j] = l.k[(i + 1) * n + j + 1] - lambda * l.m[(i + 1) * n + j + 1];
        a[i * (r + 1) + r] = -(l.k[(i + 1) * n] - lambda * l.m[(i + 1) * n]);
    }
    for (std::size_t c = 0; c < r; ++c)
        for (std::size_t i = c + 1; i < r; ++i)
        {
            const double f = a[i * (r + 1) + c] / a[c * (r + 1) + c];
            for (std::size_t j = c; j <= r; ++j)
                a[i * (r + 1) + j] -= f * a[c * (r + 1) + j];
        }
    for (std::size_t i = r; i-- > 0;)
    {
        double s = a[i * (r + 1) + r];
        for (std::size_t j = i + 1; j < r; ++j)
            s -= a[i * (r + 1) + j] * phi[j + 1];
        phi[i + 1] = s / a[i * (r + 1) + i];
    }
    return phi;
}

// The frequency of the chain started in mode shape phi (amplitude `amplitude` on the largest
// angle), from the zero crossings of the angle of largest swing.
double frequenceMesuree(const Schema& s, const Pendule& p, std::vector<double> phi, double amplitude, double h,
                        double duree)
{
    const std::size_t n = phi.size();
    std::size_t grand = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(phi[i]) > std::fabs(phi[grand]))
            grand = i;
    std::vector<double> angles(n), vitesses(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        angles[i] = -pi / 2 + amplitude * phi[i] / std::fabs(phi[grand]);
    ChaineReelle c(s, p, angles, vitesses, h);
    Passages passages;
    const long pas = std::lround(duree / h);
    for (long k = 1; k <= pas; ++k)
    {
        if (avancePas(&c.chaine, k) != IssuePas::Fait)
            return NAN;
        // A quarter period after a turning point the angle crosses -pi/2.
        passages.ajoute(static_cast<double>(k) * h, h, c.angle(static_cast<int>(grand)) + pi / 2);
    }
    return passages.pulsation();
}

struct CasDouble
{
    const char* nom;
    double m1, m2, l1, l2;
};

TEST(ModesPropres, DoublePenduleContreLaFormeFermee)
{
    const CasDouble cas[] = {
        {"egaux", 1.0, 1.0, 1.0, 1.0},
        {"m2 lourde, l2 courte", 0.5, 3.0, 1.2, 0.4},
        {"m1 lourde, l2 longue", 4.0, 0.7, 0.5, 1.5},
    };
    for (const CasDouble& d : cas)
    {
        // det(K - lambda M) = lambda^2 det M - lambda (K11 M22 + K22 M11) + K11 K22.
        const double mu0 = d.m1 + d.m2;
        const double m11 = d.l1 * d.l1 * mu0, m22 = d.l2 * d.l2 * d.m2, m12 = d.l1 * d.l2 * d.m2;
        const double k11 = g * mu0 * d.l1, k22 = g * d.m2 * d.l2;
        const double a = m11 * m22 - m12 * m12, b = k11 * m22 + k22 * m11, c = k11 * k22;
        const double racine = std::sqrt(b * b - 4 * a * c);
        const double lambdas[] = {(b - racine) / (2 * a), (b + racine) / (2 * a)};
        const Pendule p{{d.m1, d.m2}, {d.l1, d.l2}, {}, {}, {}};
        const Lineaire l = linearise(p.masses, p.longueurs);
        for (double lambda : lambdas)
        {
            const double attendue = std::sqrt(lambda);
            for (const Schema& s : schemas)
            {
                SCOPED_TRACE(std::string(d.nom) + " " + s.nom + " w = " + std::to_string(attendue));
                const double h = estEuler(s) ? 2e-5 : 1e-3;
                const double duree = 8 * 2 * pi / attendue;
                const double mesuree = frequenceMesuree(s, p, formePropre(l, lambda), 1e-3, h, duree);
                EXPECT_NEAR(mesuree, attendue, 2e-4 * attendue);
            }
        }
    }
}

TEST(ModesPropres, ChaineDeTigesInegalesContreLeProblemeGeneralise)
{
    const Pendule p{{1.0, 0.6, 1.5, 0.8}, {0.9, 0.5, 1.3, 0.7}, {}, {}, {}};
    const Lineaire l = linearise(p.masses, p.longueurs);
    const std::vector<double> lambdas = valeursPropres(l, 400.0);
    ASSERT_EQ(lambdas.size(), 4u);
    const Schema choisis[] = {schemas[3], schemas[4], schemas[7]};
    for (double lambda : lambdas)
        for (const Schema& s : choisis)
        {
            const double attendue = std::sqrt(lambda);
            SCOPED_TRACE(std::string(s.nom) + " w = " + std::to_string(attendue));
            const double mesuree =
                frequenceMesuree(s, p, formePropre(l, lambda), 1e-4, 5e-4, 10 * 2 * pi / attendue);
            EXPECT_NEAR(mesuree, attendue, 3e-4 * attendue);
        }
}

// ---- Friction ----

struct CasAmorti
{
    const char* nom;
    double masse, longueur, frottement, trainee;
};

// m l^2 phi'' = -(c + b l^2) phi' - m g l phi: gamma = (c + b l^2) / (2 m l^2), w0^2 = g / l,
// phi = A e^(-gamma t) cos(sqrt(w0^2 - gamma^2) t).
TEST(Frottement, PenduleAmortiDecroitEtOscilleCommeLaFormeFermee)
{
    const CasAmorti cas[] = {
        {"articulation", 2.0, 0.8, 0.3, 0.0},
        {"trainee", 0.5, 1.5, 0.0, 0.2},
        {"les deux", 1.0, 1.0, 0.4, 0.3},
    };
    for (const CasAmorti& d : cas)
        for (const Schema& s : schemas)
        {
            SCOPED_TRACE(std::string(d.nom) + " " + s.nom);
            const double gamma = (d.frottement + d.trainee * d.longueur * d.longueur) / (2 * d.masse * d.longueur * d.longueur);
            const double w = std::sqrt(g / d.longueur - gamma * gamma);
            const Pendule p{{d.masse}, {d.longueur}, {d.frottement}, {d.trainee}, {}};
            const double h = estEuler(s) ? 2e-5 : 1e-3;
            ChaineReelle c(s, p, {-pi / 2 + 1e-3}, {0.0}, h);
            Passages passages;
            // The maxima of phi, a period apart: their ratio is e^(-gamma T) whatever the phase.
            double avantAvant = 0.0, avant = 0.0, pic = 0.0, tPic = 0.0, premierPic = 0.0, tPremier = -1.0;
            const long pas = std::lround(6.0 / h);
            for (long k = 1; k <= pas; ++k)
            {
                ASSERT_EQ(avancePas(&c.chaine, k), IssuePas::Fait);
                const double phi = c.angle(0) + pi / 2;
                passages.ajoute(static_cast<double>(k) * h, h, phi);
                if (k > 2 && avant > phi && avant >= avantAvant && avant > 0.0)
                {
                    if (tPremier < 0.0)
                        premierPic = avant, tPremier = static_cast<double>(k - 1) * h;
                    pic = avant, tPic = static_cast<double>(k - 1) * h;
                }
                avantAvant = avant;
                avant = phi;
            }
            EXPECT_NEAR(passages.pulsation(), w, 1e-3 * w);
            const double decroissance = std::log(premierPic / pic) / (tPic - tPremier);
            EXPECT_NEAR(decroissance, gamma, 2e-3 * gamma + 2e-3);
        }
}

// A chain with friction in every joint and drag on every mass, let go from the horizontal, comes
// to rest hanging, and E + D stays at E(0) within the integrator's error.
TEST(Frottement, LaChaineSArreteEnPendantEtEPlusDResteConstante)
{
    const Pendule p{{1.0, 0.5, 2.0}, {0.6, 0.9, 0.4}, {1.0, 0.6, 0.5}, {0.8, 0.4, 1.2}, {}};
    for (const Schema& s : schemas)
    {
        SCOPED_TRACE(s.nom);
        const double h = estEuler(s) ? 1e-5 : 1e-3;
        ChaineReelle c(s, p, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, h);
        const double depart = c.bilan();
        double ecart = 0.0;
        const long pas = std::lround(40.0 / h);
        for (long k = 1; k <= pas; ++k)
        {
            ASSERT_EQ(avancePas(&c.chaine, k), IssuePas::Fait);
            if (k % 100 == 0)
                ecart = std::fmax(ecart, std::fabs(c.bilan() - depart));
        }
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(c.angle(i), -pi / 2, 1e-3) << i;
            EXPECT_NEAR(lisVitesses(&c.chaine)[i], 0.0, 1e-3) << i;
        }
        EXPECT_GT(energieDissipee(&c.chaine), 0.99 * (depart - energiesChaine(&c.chaine).totale));
        // Each integrator's error at its step, with a margin (E and D are about 50 J).
        const double bande = estEuler(s) ? 2e-2 : s.integrateur == Integrateur::RK4Classique ? 1e-7
                             : s.integrateur == Integrateur::Rattle4                            ? 1e-6
                                                                                                 : 1e-3;
        EXPECT_LT(ecart, bande) << "D = " << energieDissipee(&c.chaine);
    }
}

// ---- The driven pivot ----

// Kapitza's pendulum: the inverted pendulum on a pivot driven vertically at A, Omega is held up
// when A^2 Omega^2 > 2 g l (the effective potential's criterion), and falls well below it.
TEST(Pivot, PenduleDeKapitza)
{
    struct Cas
    {
        const char* nom;
        double pulsation;
        bool debout;
    };
    const double l = 0.2, a = 0.01; // 2 g l / a^2 = 39240: Omega = 198 rad/s at the threshold
    const Cas cas[] = {{"A^2 W^2 = 9 (2 g l)", 600.0, true}, {"A^2 W^2 = (2 g l) / 4", 100.0, false}};
    for (const Cas& d : cas)
        for (const Schema& s : schemas)
        {
            SCOPED_TRACE(std::string(d.nom) + " " + s.nom);
            const Pendule p{{1.0}, {l}, {}, {}, {0.0, a, d.pulsation, 0.0, 0.0}};
            const double h = estEuler(s) ? 2e-6 : 5e-5;
            ChaineReelle c(s, p, {pi / 2 + 0.05}, {0.0}, h);
            double ecartMax = 0.0;
            const long pas = std::lround(20.0 / h);
            for (long k = 1; k <= pas && ecartMax < 1.0; k += 1)
            {
                ASSERT_EQ(avancePas(&c.chaine, k), IssuePas::Fait);
                ecartMax = std::fmax(ecartMax, std::fabs(c.angle(0) - pi / 2));
            }
            if (d.debout)
                EXPECT_LT(ecartMax, 0.2);
            else
                EXPECT_GE(ecartMax, 1.0);
        }
}

// Parametric resonance: the hanging pendulum on a pivot driven vertically, phi'' + w0^2 (1 + eps
// cos Omega t) phi = 0, eps = A Omega^2 / g. At Omega = 2 w0 a small swing grows as e^(eps w0 t / 4);
// at 3 w0, outside every resonance tongue at this eps, it does not.
TEST(Pivot, ResonanceParametrique)
{
    const double l = 1.0, w0 = std::sqrt(g / l);
    struct Cas
    {
        double rapport;
        bool croit;
    };
    const Cas cas[] = {{2.0, true}, {3.0, false}};
    for (const Cas& d : cas)
        for (const Schema& s : schemas)
        {
            SCOPED_TRACE(std::to_string(d.rapport) + " " + s.nom);
            const double omega = d.rapport * w0;
            const double a = 0.05 * l * 4 / (d.rapport * d.rapport); // eps = 0.2 at both
            const Pendule p{{1.0}, {l}, {}, {}, {0.0, a, omega, 0.0, 0.0}};
            const double h = estEuler(s) ? 1e-5 : 1e-3;
            ChaineReelle c(s, p, {-pi / 2 + 0.01}, {0.0}, h);
            double plus = 0.0;
            const long pas = std::lround(15.0 / h);
            for (long k = 1; k <= pas; ++k)
            {
                ASSERT_EQ(avancePas(&c.chaine, k), IssuePas::Fait);
                plus = std::fmax(plus, std::fabs(c.angle(0) + pi / 2));
            }
            if (d.croit)
                EXPECT_GT(plus, 0.01 * std::exp(0.2 * w0 * 15.0 / 4) / 4);
            else
                EXPECT_LT(plus, 0.015);
        }
}

// ---- The balance ----

// E + D - W - travailMain with every force at once (unequal masses and rods, friction, drag, a
// pivot driven along both axes, a held mass), for each integrator: it stays at its start within
// the integrator's error, a small fraction of D and W, and shrinks with the step at the
// integrator's order.
TEST(Bilan, EPlusDMoinsWMoinsLaMainResteConstant)
{
    const Pendule p{{1.0, 0.4, 1.7}, {0.7, 1.1, 0.5}, {0.2, 0.1, 0.3}, {0.3, 0.5, 0.1}, {0.05, 0.08, 7.0, 0.3, 1.1}};
    struct Ordre
    {
        Integrateur integrateur;
        double ordre;
    };
    const Ordre ordres[] = {{Integrateur::Euler, 1},        {Integrateur::QuatreEtapes, 2}, {Integrateur::RK4Classique, 4},
                            {Integrateur::Rattle, 2},       {Integrateur::Rattle4, 4}};
    for (const Schema& s : schemas)
    {
        SCOPED_TRACE(s.nom);
        double ordre = 0.0;
        for (const Ordre& o : ordres)
            if (o.integrateur == s.integrateur)
                ordre = o.ordre;
        double ecarts[2];
        double dissipee = 0.0, travail = 0.0;
        for (int r = 0; r < 2; ++r)
        {
            const double h = (estEuler(s) ? 1e-4 : 4e-3) / (1 << r);
            ChaineReelle c(s, p, {-1.0, 0.3, 2.0}, {1.0, -2.0, 0.5}, h);
            saisitMasse(&c.chaine, 1, 0.5, -1.0);
            const double depart = c.bilan();
            double ecart = 0.0;
            const long pas = std::lround(3.0 / h);
            for (long k = 1; k <= pas; ++k)
            {
                if (k == pas / 2)
                    lacheMasse(&c.chaine);
                ASSERT_EQ(avancePas(&c.chaine, k), IssuePas::Fait);
                ecart = std::fmax(ecart, std::fabs(c.bilan() - depart));
            }
            ecarts[r] = ecart;
            dissipee = energieDissipee(&c.chaine);
            travail = travailPivot(&c.chaine);
        }
        EXPECT_LT(ecarts[0], 5e-2 * dissipee) << "W = " << travail;
        EXPECT_GT(std::fabs(travail), 1e-3);
        EXPECT_GT(ecarts[0] / ecarts[1], std::pow(2.0, ordre) * 0.7) << ecarts[0] << " " << ecarts[1];
    }
}

// ---- Set-up ----

TEST(Parametres, PrepareChaineRefuseLesValeursHorsDomaine)
{
    const double nan = std::nan("");
    struct Cas
    {
        const char* nom;
        Pendule pendule;
    };
    const Cas cas[] = {
        {"masse nulle", {{1.0, 0.0}, {}, {}, {}, {}}},
        {"masse negative", {{-1.0, 1.0}, {}, {}, {}, {}}},
        {"masse NaN", {{nan, 1.0}, {}, {}, {}, {}}},
        {"longueur nulle", {{}, {1.0, 0.0}, {}, {}, {}}},
        {"longueur infinie", {{}, {1.0, INFINITY}, {}, {}, {}}},
        {"frottement negatif", {{}, {}, {0.0, -0.1}, {}, {}}},
        {"trainee negative", {{}, {}, {}, {-1e-9, 0.0}, {}}},
        {"trainee NaN", {{}, {}, {}, {0.0, nan}, {}}},
        {"amplitude sans pulsation", {{}, {}, {}, {}, {0.1, 0.0, 0.0, 0.0, 0.0}}},
        {"pulsation negative", {{}, {}, {}, {}, {0.0, 0.1, -2.0, 0.0, 0.0}}},
        {"pulsation infinie", {{}, {}, {}, {}, {0.0, 0.1, INFINITY, 0.0, 0.0}}},
        {"phase NaN", {{}, {}, {}, {}, {0.1, 0.0, 2.0, nan, 0.0}}},
        {"amplitude NaN", {{}, {}, {}, {}, {nan, 0.0, 2.0, 0.0, 0.0}}},
    };
    const std::vector<double> angles{0.3, -0.2};
    for (const Cas& d : cas)
    {
        SCOPED_TRACE(d.nom);
        ChaineReelle c(schemas[4], Pendule{{2.0, 1.0}, {0.5, 0.5}, {}, {}, {}}, angles, {0.0, 0.0}, 1e-3);
        const double* avant = lisLongueurs(&c.chaine);
        ParametresChaine q{2, Integrateur::RK4Classique, 1e-3, 1e9, g, angles.data(), nullptr};
        q.valeursMasses = donnees(d.pendule.masses);
        q.longueurs = donnees(d.pendule.longueurs);
        q.frottementsArticulations = donnees(d.pendule.frottements);
        q.trainees = donnees(d.pendule.trainees);
        q.pivot = d.pendule.pivot;
        EXPECT_EQ(prepareChaine(&c.chaine, &q), -1);
        EXPECT_FALSE(chaineIdeale(&c.chaine));
        EXPECT_EQ(lisLongueurs(&c.chaine), avant);
        EXPECT_EQ(lisValeursMasses(&c.chaine)[0], 2.0);
        EXPECT_FALSE(voiesPossibles(&q));
    }
}

// Unit values given as arrays, or a still pivot with a pulsation, are the ideal chain: the same
// bits as the chain given none, and lanes for the map.
TEST(Parametres, LesValeursUnitairesSontLaChaineIdeale)
{
    const std::vector<double> uns{1.0, 1.0, 1.0}, zeros{0.0, 0.0, 0.0}, angles{0.4, -1.0, 2.0};
    for (const Schema& s : schemas)
    {
        SCOPED_TRACE(s.nom);
        ChaineReelle ideale(s, Pendule{}, angles, zeros, 1e-3);
        ChaineReelle donnee(s, Pendule{uns, uns, zeros, zeros, {0.0, 0.0, 5.0, 1.0, 0.0}}, angles, zeros, 1e-3);
        EXPECT_TRUE(chaineIdeale(&donnee.chaine));
        ASSERT_TRUE(ideale.avance(500) && donnee.avance(500));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ideale.angle(i), donnee.angle(i));
            EXPECT_EQ(lisLongueurs(&donnee.chaine)[i], 1.0);
        }
        EXPECT_EQ(travailPivot(&donnee.chaine), 0.0);
        EXPECT_EQ(energieDissipee(&donnee.chaine), 0.0);
    }
}

// The two acceleration methods of the general equations agree at states far from rest, with
// every force on (the dense system and the tensions' system are derived independently).
TEST(Accelerations, DenseEtTensionsConcordent)
{
    const Pendule p{{1.0, 0.3, 2.5, 0.8, 1.2}, {0.4, 1.3, 0.8, 0.6, 1.0}, {0.2, 0.5, 0.1, 0.3, 0.4},
                    {0.1, 0.6, 0.2, 0.0, 0.3}, {0.2, 0.1, 3.0, 0.4, 1.2}};
    const std::vector<double> angles{0.3, -2.0, 1.1, 2.9, -0.4}, vitesses{1.5, -0.7, 3.0, -2.2, 0.4};
    for (int tenue = -1; tenue < 5; ++tenue)
    {
        SCOPED_TRACE(tenue);
        ChaineReelle dense(schemas[4], p, angles, vitesses, 1e-3);
        ChaineReelle tensions(schemas[5], p, angles, vitesses, 1e-3);
        if (tenue >= 0)
        {
            saisitMasse(&dense.chaine, tenue, 0.3, -0.8);
            saisitMasse(&tensions.chaine, tenue, 0.3, -0.8);
        }
        double a[5], b[5];
        ASSERT_EQ(calculeAccelerations(&dense.chaine, angles.data(), vitesses.data(), a), 0);
        ASSERT_EQ(calculeAccelerations(&tensions.chaine, angles.data(), vitesses.data(), b), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-10 * (1.0 + std::fabs(a[i]))) << i;
    }
}
} // namespace
