// The chain's state, its equations of motion and the kernels of its dense family of integrators,
// whose steps (integrateurs/) are compiled here with them; the RATTLE family in Rattle.cpp.
// Every function works on the chain it is given; the library keeps nothing of its own.

#include "Chaine.h"

#include "AccelerationsLineaires.h" // calculAccelerationsLineaires, tailleBrouillonLineaire
#include "ChaineReelle.h"           // the real pendulum's values, balance and steps
#include "Integrateurs.h"           // nombreIntegrateurs, groupesMemoire
#include "OperationsIntegrateur.h"  // each integrator's step, state and memory
#include "Trigonometrie.h"          // cosinusDe, sinusCosinusDe
#include "UtilitesMatrices.h"       // resoudSysSeuil, seuilAnnulation

#include <cmath>       // std::fabs, std::isfinite
#include <cstddef>     // std::size_t
#include <cstdio>      // std::fprintf
#include <new>         // std::nothrow
#include <type_traits> // std::integral_constant

namespace
{
// An angular velocity passed the threshold; a NaN counts too, since nothing sensible can be
// drawn from it. The steps pass the threshold as a local copy: read from the settings, it would
// be read again after every store into the state, which may alias it as far as the compiler knows.
bool estEmballee(double vitesse, double seuil)
{
    return !(std::fabs(vitesse) <= seuil);
}

bool parametresValides(const ParametresChaine& p)
{
    const bool integrateurConnu =
        static_cast<unsigned>(p.integrateur) < static_cast<unsigned>(nombreIntegrateurs);
    const bool dense = p.methode == MethodeAccelerations::Dense;
    const bool methodeConnue = dense || p.methode == MethodeAccelerations::Lineaire;
    return p.masses >= 1 && p.masses <= (dense ? massesMaxDense : massesMax) && integrateurConnu && methodeConnue &&
           p.intervalleTemps > 0.0 && std::isfinite(p.intervalleTemps) && p.seuilVitesse > 0.0 &&
           std::isfinite(p.gravite) && p.pasDepart >= 0 && std::isfinite(p.toleranceResolveur) &&
           (p.arithmetique != Arithmetique::BibliothequeComptee || p.compteTrigonometrie != nullptr) &&
           parametresReelsValides(&p);
}

bool estDense(const ParametresChaine& p)
{
    return p.methode == MethodeAccelerations::Dense;
}

// Lays the arrays out in the block: 12 N for the state and the steps, then the dense method's
// system and tables, 2 N^2 + 2 N, or the linear method's scratch, then the integrator's own state
// (RATTLE's arrays). The arrays of the other method, and RATTLE's for the others, stay null.
// Returns the rest of the block, where the real pendulum's values go (repartitReelle): after
// everything else, so that the ideal chain's arrays lie where they always did.
double* repartitBloc(Chaine* c)
{
    const int N = c->nMasses;
    double* suite = c->bloc;
    const auto prend = [&suite](long taille) {
        double* tableau = suite;
        suite += taille;
        return tableau;
    };
    c->positions = prend(N);
    c->vitesses = prend(N);
    c->accelerations = prend(N);
    c->anglesDepart = prend(N);
    c->vitessesDepart = prend(N);
    c->anciennesVitesses = prend(N);
    c->pentes = prend(4 * N);
    c->angleEssai = prend(N);
    c->vitesseEssai = prend(N);
    const bool dense = estDense(c->reglages);
    c->systeme = dense ? prend(static_cast<long>(N) * (N + 1)) : nullptr;
    c->tables = dense ? prend(static_cast<long>(N) * N) : nullptr;
    c->carres = dense ? prend(N) : nullptr;
    c->brouillonLineaire = dense ? nullptr : prend(tailleBrouillonLineaire(N));
    c->cartesien = EtatCartesien{};
    c->tours = nullptr;
    c->brouillonRattle = nullptr;
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    if (operations.repartit != nullptr)
        operations.repartit(c, prend(operations.tailleEtat(N)));
    return suite;
}

long tailleBloc(const ParametresChaine& p)
{
    const long n = p.masses;
    const OperationsIntegrateur& operations = operationsDe(p.integrateur);
    return 12 * n + (estDense(p) ? 2 * n * n + 2 * n : tailleBrouillonLineaire(p.masses)) +
           (operations.tailleEtat != nullptr ? operations.tailleEtat(p.masses) : 0) + tailleReelle(&p);
}

// The number of masses as a kernel sees it: a constant for the sizes of the eight programs, so
// that their loops compile as when each program was built for its own N; the chain's otherwise.
template <int NF> int masses(const Chaine* c)
{
    return NF > 0 ? NF : c->nMasses;
}

// Calls f with the number of masses as a compile-time constant when it is one of those sizes,
// with 0 (read the chain's) otherwise. The linear method's cost does not depend on knowing N when
// compiling: its chains always take the 0 version, so that a kernel compiled for a constant N
// only ever serves the dense method.
template <typename F> auto selonMasses(const Chaine* c, F f)
{
    if (!estDense(c->reglages))
        return f(std::integral_constant<int, 0>{});
    switch (c->nMasses)
    {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 10:
        return f(std::integral_constant<int, 10>{});
    case 20:
        return f(std::integral_constant<int, 20>{});
    default:
        return f(std::integral_constant<int, 0>{});
    }
}

// Calls f with the chain's arithmetic as a compile-time constant: a kernel is compiled once for
// each, and a step tests none.
template <typename F> auto selonArithmetique(const Chaine* c, F f)
{
    if (c->reglages.arithmetique == Arithmetique::Bibliotheque)
        return f(std::integral_constant<Arithmetique, Arithmetique::Bibliotheque>{});
    if (c->reglages.arithmetique == Arithmetique::BibliothequeComptee)
        return f(std::integral_constant<Arithmetique, Arithmetique::BibliothequeComptee>{});
    return f(std::integral_constant<Arithmetique, Arithmetique::Fil>{});
}

// Both: f(masses, arithmetique). The counted arithmetic's kernels serve any N: one copy of them.
template <typename F> auto selonChaine(const Chaine* c, F f)
{
    return selonArithmetique(c, [&](auto a) {
        if constexpr (decltype(a)::value == Arithmetique::BibliothequeComptee)
            return f(std::integral_constant<int, 0>{}, a);
        else
            return selonMasses(c, [&](auto n) { return f(n, a); });
    });
}

// Lagrange's equations of the chain of N unit masses on rods of unit length, one row per rod i:
//   sum_j (N - max(i, j)) [cos(th_i - th_j) alpha_j + sin(th_i - th_j) om_j^2] = -g (N - i) cos th_i
// (N - max(i, j) counts the masses beyond both rods). The velocity terms go to the right-hand side.
//
// Scratch tables, so that each pair of rods costs one cos and one sin:
//   T[r][c] = cos(th_r - th_c) below the diagonal (r > c), sin(th_c - th_r) above it (r < c);
//   W[i] = om_i^2.
// For the sizes known at compile time the scratch lives in the caller's frame, where the compiler
// sees that it aliases nothing; otherwise in the chain's block.
template <int NF> struct Brouillon
{
    explicit Brouillon(const Chaine*) {}
    double tables[NF * NF];
    double carres[NF];
    double pentes[4 * NF];
    double angleEssai[NF];
    double vitesseEssai[NF];
};
// Longer chains use the block's arrays, under the same names.
template <> struct Brouillon<0>
{
    explicit Brouillon(const Chaine* c)
        : tables(c->tables), carres(c->carres), pentes(c->pentes), angleEssai(c->angleEssai),
          vitesseEssai(c->vitesseEssai)
    {
    }
    double* tables;
    double* carres;
    double* pentes;
    double* angleEssai;
    double* vitesseEssai;
};

template <int NF, Arithmetique A>
void remplitTables(const Chaine* c, const double* angles, const double* vitessesAngulaires, double* t, double* w)
{
    const int N = masses<NF>(c);
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            const SinusCosinus d = sinusCosinusDe<A>(c, angles[i] - angles[j]);
            t[i * N + j] = d.cosinus;
            t[j * N + i] = d.sinus;
        }
        w[i] = vitessesAngulaires[i] * vitessesAngulaires[i];
    }
}

template <int NF, Arithmetique A> void ecritLignes(Chaine* c, const double* angles, const double* t, const double* w)
{
    const int N = masses<NF>(c);
    const double gravite = c->reglages.gravite;
    for (int i = 0; i < N; ++i)
    {
        const int k = N - i; // masses from mass i to the free end
        const double g = k * (-gravite);
        // The system's address is read after the cosine: read before, it would be kept across
        // the call in a saved register, which the one-mass step pays for.
        const double droite = cosinusDe<A>(c, angles[i]) * g;
        double* ligne = &c->systeme[i * (N + 1)];
        ligne[N] = droite;
        for (int j = 0; j < i; ++j)
        {
            ligne[j] = k * t[i * N + j];
            ligne[N] = ligne[N] - k * t[j * N + i] * w[j];
        }
        ligne[i] = k;
        for (int j = i + 1; j < N; ++j)
        {
            const int kj = N - j;
            ligne[j] = kj * t[j * N + i];
            ligne[N] = kj * t[i * N + j] * w[j] + ligne[N];
        }
    }
}

// The dense solve of the chain's system, by the solver the chain was given, or by the library's
// elimination with the chain's own zero test: no setting of the process enters a chain's steps.
int resoudSysteme(Chaine* c, int N, double* resultat)
{
    if (c->reglages.resolveur != nullptr)
        return c->reglages.resolveur(N, c->systeme, resultat);
    return resoudSysSeuil(N, c->systeme, resultat, c->seuilNul);
}

// The one place where the accelerations of a state are evaluated: through the rods' tensions in
// linear time, or the equations of motion and their dense solve. 0, or -1 when the system was not
// solved.
template <int NF, Arithmetique A> int accelerationsDe(Chaine* c, const double* angles, const double* vitessesAngulaires, double* resultat)
{
    if constexpr (NF == 0)
    {
        if (!estDense(c->reglages))
            return calculAccelerationsLineaires(c->nMasses, c->reglages.gravite, angles, vitessesAngulaires, resultat,
                                                c->brouillonLineaire);
    }
    Brouillon<NF> b(c);
    remplitTables<NF, A>(c, angles, vitessesAngulaires, b.tables, b.carres);
    ecritLignes<NF, A>(c, angles, b.tables, b.carres);
    return resoudSysteme(c, masses<NF>(c), resultat) == -1 ? -1 : 0;
}

// The hand's pull on its mass at a state (saisitMasse): the spring's force F = -K (r_k - c) - C v_k
// and its power F . v_k, mass k sitting at r_k = sum_{i<=k} (cos th_i, sin th_i) and moving at
// v_k = sum_{i<=k} om_i (-sin th_i, cos th_i).
struct Traction
{
    double fx;
    double fy;
    double puissance;
};

template <Arithmetique A> Traction tractionMain(const Chaine* c, const double* angles, const double* vitessesAngulaires)
{
    const RessortMain& m = c->ressortMain;
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0;
    for (int i = 0; i <= m.masse; ++i)
    {
        const SinusCosinus e = sinusCosinusDe<A>(c, angles[i]);
        const double co = e.cosinus;
        const double si = e.sinus;
        x += co;
        y += si;
        vx -= vitessesAngulaires[i] * si;
        vy += vitessesAngulaires[i] * co;
    }
    const double fx = -m.raideur * (x - m.x) - m.amortissement * vx;
    const double fy = -m.raideur * (y - m.y) - m.amortissement * vy;
    return Traction{fx, fy, fx * vx + fy * vy};
}

// The accelerations of a held chain's state, and the hand's power there (*puissance), for any N
// (the block's scratch). The force enters Lagrange's equations as the generalized forces
//     Q_i = F . dr_k/dth_i = F . (-sin th_i, cos th_i)   for i <= k, 0 beyond
// (the rods beyond mass k do not move it). Each row of the dense system is the equation of one
// angle exactly as Lagrange's equations give it for unit masses and rods, unscaled: its left-hand
// side is row i of the mass matrix times the accelerations, its right-hand side minus the
// derivative of the potential along th_i and the velocity terms. Q_i adds to that right-hand side
// as it is. The linear method takes the force through the tensions (AccelerationsLineaires.cpp).
template <Arithmetique A>
int accelerationsTenues(Chaine* c, const double* angles, const double* vitessesAngulaires, double* resultat,
                        double* puissance)
{
    const Traction f = tractionMain<A>(c, angles, vitessesAngulaires);
    *puissance = f.puissance;
    const int N = c->nMasses;
    if (!estDense(c->reglages))
        return calculAccelerationsLineairesTirees(N, c->reglages.gravite, angles, vitessesAngulaires,
                                                  c->ressortMain.masse, f.fx, f.fy, resultat, c->brouillonLineaire);
    Brouillon<0> b(c);
    remplitTables<0, A>(c, angles, vitessesAngulaires, b.tables, b.carres);
    ecritLignes<0, A>(c, angles, b.tables, b.carres);
    for (int i = 0; i <= c->ressortMain.masse; ++i)
    {
        double* droite = &c->systeme[i * (N + 1) + N];
        const SinusCosinus e = sinusCosinusDe<A>(c, angles[i]);
        *droite = *droite + (f.fy * e.cosinus - f.fx * e.sinus);
    }
    return resoudSysteme(c, N, resultat) == -1 ? -1 : 0;
}

// The kind of a dense-family step: the free ideal chain's, the held ideal chain's (saisitMasse),
// or the real pendulum's (ChaineReelle.h), held or not. Each is its own instantiation: the free
// ideal chain's step compiles as if the others did not exist.
enum class Mode
{
    Libre,
    Tenu,
    Reel
};

// a + w b, for an integrator's weights on its stages' powers.
Puissances plus(const Puissances& a, double w, const Puissances& b)
{
    return Puissances{a.main + w * b.main, a.dissipation + w * b.dissipation, a.pivot + w * b.pivot};
}

// Solves the system of one stage; on failure writes the stage's message after the solver's own.
// Held (Mode::Tenu): the hand's force is in the system, and its power at the stage goes to
// puissance->main. A real pendulum (Mode::Reel): the general equations at the stage's time
// `temps`, and all its powers.
template <int NF, Arithmetique A, Mode M = Mode::Libre>
bool resoudEtape(Chaine* c, const char* fonction, const double* angles, const double* vitessesAngulaires,
                 double* pente, int etape, long image, [[maybe_unused]] Puissances* puissance = nullptr,
                 [[maybe_unused]] double temps = 0.0)
{
    static const char* const ordinaux[] = {"1er", "2e", "3e", "4e"};
    if constexpr (M == Mode::Reel)
    {
        if (accelerationsReelles(c, temps, angles, vitessesAngulaires, pente, puissance) != -1)
            return true;
    }
    else if constexpr (M == Mode::Tenu)
    {
        if (accelerationsTenues<A>(c, angles, vitessesAngulaires, pente, &puissance->main) != -1)
            return true;
    }
    else
    {
        if (accelerationsDe<NF, A>(c, angles, vitessesAngulaires, pente) != -1)
            return true;
    }
    std::fprintf(stderr, "Fonction %s: image %ld, le %s systeme n'est pas resolu.\n", fonction, image,
                 ordinaux[etape - 1]);
    return false;
}


IssuePas enIssue(int resultat)
{
    switch (resultat)
    {
    case -1:
        return IssuePas::Echec;
    case 1:
        return IssuePas::Emballement;
    default:
        return IssuePas::Fait;
    }
}

// The step of each integrator of the dense family, given by its fragment (integrateurs/):
// PasDense<I>::pas<NF, A, M>(chaine, image), M its Mode (Tenu: the hand's force in every stage's
// accelerations; Reel: the general equations).
template <Integrateur I> struct PasDense;

// One step of integrator I, with the driver's view of its result, counted when it completed.
// The step is compiled as one function, with its kernels inlined, as each program's step was
// when it was built for its own chain.
template <int NF, Arithmetique A, Integrateur I> [[gnu::flatten]] IssuePas pas(Chaine* c, long image)
{
    const IssuePas resultat = PasDense<I>::template pas<NF, A, Mode::Libre>(c, image);
    if (resultat != IssuePas::Echec)
        ++c->pasDepuisDepart;
    return resultat;
}

// The step of a held chain (saisitMasse): the integrator's, with the hand's force in every stage,
// for any N (the kernels read N from the chain and use the block's scratch: a held step need not
// be as fast as the free one, and eight more copies of each kernel would buy nothing).
template <Arithmetique A, Integrateur I> [[gnu::flatten]] IssuePas pasTenu(Chaine* c, long image)
{
    const IssuePas resultat = PasDense<I>::template pas<0, A, Mode::Tenu>(c, image);
    if (resultat != IssuePas::Echec)
        ++c->pasDepuisDepart;
    return resultat;
}

// The step of a real pendulum, held or not (the general kernels test the hand themselves), with
// fil's own arithmetic, for any N.
template <Integrateur I> IssuePas pasReel(Chaine* c, long image)
{
    const IssuePas resultat = PasDense<I>::template pas<0, Arithmetique::Fil, Mode::Reel>(c, image);
    if (resultat != IssuePas::Echec)
    {
        ++c->pasDepuisDepart;
        replieTravailPivot(c);
    }
    return resultat;
}

// The step of the chain as set up, chosen once by prepareChaine so that a step costs one
// indirect call and no test of the settings: the smallest chains take a step in well under
// a tenth of a microsecond, where a few branches show.
template <Integrateur I> FonctionPas choisitPasDense(const Chaine* c)
{
    return selonChaine(c, [](auto n, auto a) -> FonctionPas {
        return pas<decltype(n)::value, decltype(a)::value, I>;
    });
}

template <Integrateur I> FonctionPas choisitPasTenuDense(const Chaine* c)
{
    return selonArithmetique(c, [](auto a) -> FonctionPas { return pasTenu<decltype(a)::value, I>; });
}

template <Integrateur I> FonctionPas choisitPasReelDense(const Chaine*)
{
    return pasReel<I>;
}

// The operations of a dense integrator (PasDense<I>), its map on the oscillator and whether its
// failure dump names the image; no state of its own and no memory unless avecMemoire adds them.
template <Integrateur I>
constexpr OperationsIntegrateur operationsDenses(double (*croissanceParPas)(double z), bool echecNommeImage)
{
    OperationsIntegrateur o{};
    o.choisitPas = choisitPasDense<I>;
    o.choisitPasTenu = choisitPasTenuDense<I>;
    o.choisitPasReel = choisitPasReelDense<I>;
    o.croissanceParPas = croissanceParPas;
    o.echecNommeImage = echecNommeImage;
    return o;
}

constexpr OperationsIntegrateur avecMemoire(OperationsIntegrateur o,
                                            void (*prepareDepart)(Chaine*, const double*),
                                            void (*lisMemoire)(const Chaine*, double*))
{
    o.prepareDepart = prepareDepart;
    o.lisMemoire = lisMemoire;
    return o;
}
} // namespace

#include "StabiliteMatrices.h" // the dense family's maps (croissanceEuler ...)

#include "IntegrateursDenses.h" // their fragments, as the build lists them from integrateurs.def

namespace
{
void ecritValeurs(int n, const double* valeurs)
{
    for (int i = 0; i < n; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(valeurs[i]));
}

// The step for the chain as it is now: the ideal chain's own (held or not), or the general one.
FonctionPas choisitPasCourant(const Chaine* c)
{
    if (!c->ideale)
        return choisitPasReel(c);
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    return c->ressortMain.posee ? operations.choisitPasTenu(c) : operations.choisitPas(c);
}

// Makes the chain's block hold at least taille doubles: a chain set up again with no more masses
// keeps its block, hence the arrays' addresses. False when the memory cannot be had (nothing
// changed then).
bool dimensionneBloc(Chaine* c, long taille)
{
    if (taille <= c->capacite)
        return true;
    double* nouveau = new (std::nothrow) double[static_cast<std::size_t>(taille)]();
    if (nouveau == nullptr)
        return false;
    delete[] c->bloc;
    c->bloc = nouveau;
    c->capacite = taille;
    return true;
}
} // namespace

int prepareChaine(Chaine* c, const ParametresChaine* parametres)
{
    if (!parametresValides(*parametres) || !dimensionneBloc(c, tailleBloc(*parametres)))
        return -1;
    c->reglages = *parametres;
    c->reglages.anglesDepart = nullptr;
    c->reglages.vitessesDepart = nullptr;
    c->reglages.memoireDepart = nullptr;
    c->reglages.valeursMasses = nullptr;
    c->reglages.longueurs = nullptr;
    c->reglages.frottementsArticulations = nullptr;
    c->reglages.trainees = nullptr;
    // The zero test's threshold is worked out once, as the step is chosen: pow costs more than a
    // small chain's whole solve.
    c->seuilNul = seuilAnnulation(parametres->toleranceResolveur);
    c->nMasses = parametres->masses;
    c->pasDepart = parametres->pasDepart;
    repartitReelle(c, parametres, repartitBloc(c));
    c->ressortMain = RessortMain{};
    c->pas = choisitPasCourant(c);
    for (int i = 0; i < c->nMasses; ++i)
    {
        c->anglesDepart[i] = parametres->anglesDepart ? parametres->anglesDepart[i] : 0.0;
        c->vitessesDepart[i] = parametres->vitessesDepart ? parametres->vitessesDepart[i] : 0.0;
        c->anciennesVitesses[i] = c->vitessesDepart[i];
    }
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    if (operations.prepareDepart != nullptr)
        operations.prepareDepart(c, parametres->memoireDepart);
    initMasses(c);
    return 0;
}

void libereChaine(Chaine* c)
{
    delete[] c->bloc;
    *c = Chaine{};
}

void initMasses(Chaine* c)
{
    for (int i = 0; i < c->nMasses; ++i)
    {
        c->positions[i] = c->anglesDepart[i];
        c->vitesses[i] = c->vitessesDepart[i];
    }
    c->intervalleTemps = c->reglages.intervalleTemps;
    c->pasDepuisDepart = 0;
    c->anglesEnRetard = false;
    c->ressortMain.travail = 0.0;
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    if (operations.reprendDepart != nullptr)
        operations.reprendDepart(c);
    remetBilan(c);
}

void calculCoeffs(Chaine* c, const double* angles, const double* vitessesAngulaires)
{
    selonChaine(c, [&](auto n, auto a) {
        constexpr int NF = decltype(n)::value;
        constexpr Arithmetique A = decltype(a)::value;
        Brouillon<NF> b(c);
        remplitTables<NF, A>(c, angles, vitessesAngulaires, b.tables, b.carres);
        ecritLignes<NF, A>(c, angles, b.tables, b.carres);
    });
}

int calculeAccelerations(Chaine* c, const double* angles, const double* vitessesAngulaires, double* resultat)
{
    if (!c->ideale)
    {
        Puissances puissances{};
        return accelerationsReelles(c, tempsSimule(c), angles, vitessesAngulaires, resultat, &puissances);
    }
    return selonChaine(c, [&](auto n, auto a) {
        return accelerationsDe<decltype(n)::value, decltype(a)::value>(c, angles, vitessesAngulaires, resultat);
    });
}

void ecritEtatEchec(const Chaine* c, long image)
{
    lisPositions(c);
    const bool euler = operationsDe(c->reglages.integrateur).echecNommeImage;
    if (euler)
        std::fprintf(stderr, "Systeme des accelerations non resolu a l'image %ld:\nPositions:", image);
    else
        std::fprintf(stderr, "   Positions:");
    ecritValeurs(c->nMasses, c->positions);
    std::fprintf(stderr, euler ? "\nVitesses:" : "\n   Vitesses:");
    ecritValeurs(c->nMasses, c->vitesses);
    std::fprintf(stderr, "\n");
}

int nombreMasses(const Chaine* c)
{
    return c->nMasses;
}

const double* lisPositions(const Chaine* c)
{
    if (c->anglesEnRetard)
    {
        operationsDe(c->reglages.integrateur).lisAngles(c);
        c->anglesEnRetard = false;
    }
    return c->positions;
}

const double* lisVitesses(const Chaine* c)
{
    return c->vitesses;
}

void imposeEtat(Chaine* c, const double* angles, const double* vitessesAngulaires)
{
    for (int i = 0; i < c->nMasses; ++i)
    {
        c->positions[i] = angles[i];
        c->vitesses[i] = vitessesAngulaires[i];
    }
    c->anglesEnRetard = false;
    c->ressortMain.travail = 0.0;
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    if (operations.imposeEtat != nullptr)
        operations.imposeEtat(c, angles, vitessesAngulaires);
    remetBilan(c);
}

// The spring's stiffness: sqrt(K) = min(40 s^-1, 0.2 / h).
// - Following: critically damped, a unit mass closes on the point as (1 + s t) e^(-s t) of the
//   distance, s = sqrt(K): at s = 40 s^-1 within 1 % after 0.17 s. The mass drags the chain
//   along, whose effective mass at mass k is never below 1 (the chain's kinetic energy is at
//   least mass k's own), which only slows the spring and lowers its damping ratio: sqrt(K) and
//   C = 2 sqrt(K) bound every rate that the spring brings into the chain.
// - Holding: h sqrt(K) <= 0.2 keeps those rates, h omega <= 0.2 and h C <= 0.4, far inside every
//   integrator's stability region: explicit Euler's, the tightest, holds a spring of effective
//   mass m >= 1 when |1 + h lambda|^2 = 1 - (2 h s - h^2 s^2) / m <= 1, i.e. h s <= 2; RATTLE's
//   bound is h omega < 2, its triple jump's 1.57. It also keeps the spring resolved (five steps
//   or more per time constant), so that the integrators keep their accuracy. At fil's longest
//   steps (0.04 s, s = 5 s^-1) the hand is softer and follows within a second or so; from
//   h = 5 ms down it is as stiff as it gets, and a finer step only resolves it better.
void saisitMasse(Chaine* c, int masse, double x, double y)
{
    if (masse < 0 || masse >= c->nMasses || !std::isfinite(x) || !std::isfinite(y))
        return;
    const double borne = 0.2 / c->intervalleTemps;
    const double s = borne < 40.0 ? borne : 40.0;
    c->ressortMain = RessortMain{true, masse, x, y, s * s, 2.0 * s, c->ressortMain.travail};
    c->pas = choisitPasCourant(c);
}

void deplaceMain(Chaine* c, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    c->ressortMain.x = x;
    c->ressortMain.y = y;
}

void lacheMasse(Chaine* c)
{
    if (!c->ressortMain.posee)
        return;
    c->ressortMain.posee = false;
    c->pas = choisitPasCourant(c);
}

bool mainPosee(const Chaine* c)
{
    return c->ressortMain.posee;
}

double travailMain(const Chaine* c)
{
    return c->ressortMain.travail;
}

int memoireIntegrateur(Integrateur integrateur, int masses)
{
    return groupesMemoire(integrateur) * masses;
}

void lisMemoire(const Chaine* c, double* memoire)
{
    const OperationsIntegrateur& operations = operationsDe(c->reglages.integrateur);
    if (operations.lisMemoire != nullptr)
        operations.lisMemoire(c, memoire);
}

const OperationsIntegrateur& operationsDe(Integrateur integrateur)
{
    static const OperationsIntegrateur* const operations[] = {
#define FIL_INTEGRATEUR(enumere, ...) &operations##enumere,
#include "integrateurs.def"
#undef FIL_INTEGRATEUR
    };
    return *operations[static_cast<int>(integrateur)];
}

double dureePas(const Chaine* c)
{
    return c->intervalleTemps;
}

double tempsSimule(const Chaine* c)
{
    return static_cast<double>(c->pasDepart + c->pasDepuisDepart) * c->intervalleTemps;
}

// Mass k sits at (sum_{i<=k} cos th_i, sum_{i<=k} sin th_i) and moves at
// (-sum_{i<=k} om_i sin th_i, sum_{i<=k} om_i cos th_i); the potential is g times the sum of the
// heights.
Energies calculeEnergies(int masses, double gravite, const double* angles, const double* vitessesAngulaires)
{
    double hauteur = 0.0, vx = 0.0, vy = 0.0;
    Energies e{0.0, 0.0, 0.0};
    for (int i = 0; i < masses; ++i)
    {
        const SinusCosinus a = sinusCosinusFil(angles[i]);
        hauteur += a.sinus;
        vx -= vitessesAngulaires[i] * a.sinus;
        vy += vitessesAngulaires[i] * a.cosinus;
        e.cinetique += (vx * vx + vy * vy) / 2;
        e.potentielle += gravite * hauteur;
    }
    e.totale = e.cinetique + e.potentielle;
    return e;
}
