// Explicit Euler, a fragment of Chaine.cpp (OperationsIntegrateur.h): included after the
// chain's kernels, so that its step is compiled as one function with them.


namespace
{
// Forward Euler over one step, the angle moving with the velocity from before the step.
// Stops at the first mass that runs away (the later ones are left as they were) and returns -1;
// otherwise 0.
template <int NF> int pasEulerApplique(Chaine* c)
{
    const int N = masses<NF>(c);
    const double h = c->intervalleTemps;
    const double seuil = c->reglages.seuilVitesse;
    double* const positions = c->positions;
    double* const vitesses = c->vitesses;
    const double* const accelerations = c->accelerations;
    for (int i = 0; i < N; ++i)
    {
        positions[i] = vitesses[i] * h + positions[i];
        vitesses[i] = accelerations[i] * h + vitesses[i];
        if (estEmballee(vitesses[i], seuil))
            return -1;
    }
    return 0;
}

// Held (Mode::Tenu): the hand's force in the accelerations; Euler's work moves with the power of
// the state before the step, W(n+1) = W(n) + h P(n), as the angles move with its velocities. The
// accelerations of the current state are solved first. A real pendulum (Mode::Reel): the same
// with the general equations, and the balance's D and W alike.
template <> struct PasDense<Integrateur::Euler>
{
    template <int NF, Arithmetique A, Mode M> static IssuePas pas(Chaine* c, long /*image*/)
    {
        if constexpr (M == Mode::Reel)
        {
            Puissances puissances{};
            if (accelerationsReelles(c, tempsSimule(c), c->positions, c->vitesses, c->accelerations, &puissances) ==
                -1)
                return IssuePas::Echec;
            cumuleBilan(c, c->intervalleTemps, puissances);
        }
        else if constexpr (M == Mode::Tenu)
        {
            double puissance = 0.0;
            if (accelerationsTenues<A>(c, c->positions, c->vitesses, c->accelerations, &puissance) == -1)
                return IssuePas::Echec;
            c->ressortMain.travail = c->ressortMain.travail + c->intervalleTemps * puissance;
        }
        else
        {
            if (accelerationsDe<NF, A>(c, c->positions, c->vitesses, c->accelerations) == -1)
                return IssuePas::Echec;
        }
        return pasEulerApplique<NF>(c) == -1 ? IssuePas::Emballement : IssuePas::Fait;
    }
};
} // namespace

int approxEuler(Chaine* c)
{
    return selonMasses(c, [c](auto n) { return pasEulerApplique<decltype(n)::value>(c); });
}

// Its step solves no system before the state's own, and writes nothing: the dump names the image.
const OperationsIntegrateur operationsEuler = operationsDenses<Integrateur::Euler>(croissanceEuler, true);
