// The four-stage predictor scheme of the fil_rk4_* programs, a fragment of Chaine.cpp
// (OperationsIntegrateur.h): included after the chain's kernels, so that its step is compiled as
// one function with them.


namespace
{
// One step of a four-stage predictor scheme. The velocities follow Simpson's rule over the
// step, om(n+1) = om(n) + (k1 + 4 k3 + k4) / 6, k being the velocity increments h alpha of the
// start, corrected midpoint and end slopes. The angles integrate the quadratic through the
// velocities at the previous, current and next instants:
//   over a half step:  th + h/72 (16 om(n+1/2) + 21 om(n) - om(n-1))
//   over a full step:  th + h/12 ( 5 om(n+1)   +  8 om(n) - om(n-1))
// Returns 0, 1 after a runaway (the step is complete) or -1 when a system was not solved
// (then nothing of the state has changed).
// Held (Mode::Tenu): the hand's work, an extra state variable of derivative F . v_k, follows the
// velocities' rule with the stages' powers, W(n+1) = W(n) + h (P1 + 4 P3 + P4) / 6. A real
// pendulum (Mode::Reel): the general equations at the stages' times (t, t + h/2, t + h/2, t + h,
// where their states stand), and the balance's D and W by the same rule.
template <int NF, Arithmetique A, Mode M = Mode::Libre> int pasQuatreEtapes(Chaine* ch, long image)
{
    const int N = masses<NF>(ch);
    Brouillon<NF> b(ch);
    double* pentes = b.pentes;
    double* angleEssai = b.angleEssai;
    double* vitesseEssai = b.vitesseEssai;
    double* k1 = pentes;
    double* k2 = pentes + N;
    double* k3 = pentes + 2 * N;
    double* k4 = pentes + 3 * N;
    double* om = ch->vitesses;
    double* th = ch->positions;
    double* anciennesVitesses = ch->anciennesVitesses;
    const double* omAncien = anciennesVitesses;
    const double h = ch->intervalleTemps;
    const double seuil = ch->reglages.seuilVitesse;
    [[maybe_unused]] Puissances p1{}, p2{}, p3{}, p4{}; // the stages' powers
    [[maybe_unused]] const double t = M == Mode::Reel ? tempsSimule(ch) : 0.0;

    if (!resoudEtape<NF, A, M>(ch, "approxRK4", th, om, k1, 1, image, &p1, t))
        return -1;
    double c = h / 72;
    for (int i = 0; i < N; ++i)
    {
        k1[i] = k1[i] * h;
        vitesseEssai[i] = k1[i] / 2 + om[i];
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4", angleEssai, vitesseEssai, k2, 2, image, &p2, t + h / 2))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        k2[i] = k2[i] * h;
        vitesseEssai[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4", angleEssai, vitesseEssai, k3, 3, image, &p3, t + h / 2))
        return -1;
    c = h / 12;
    for (int i = 0; i < N; ++i)
    {
        k3[i] = k3[i] * h;
        vitesseEssai[i] = om[i] - k2[i] + 2 * k3[i];
        angleEssai[i] = (5 * vitesseEssai[i] + 8 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4", angleEssai, vitesseEssai, k4, 4, image, &p4, t + h))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        k4[i] = k4[i] * h;
        th[i] = (8 * om[i] - anciennesVitesses[i]) * c + th[i];
        anciennesVitesses[i] = om[i];
        om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        th[i] = 5 * om[i] * c + th[i];
        if (estEmballee(om[i], seuil))
            emballement = 1;
    }
    if constexpr (M == Mode::Tenu)
        ch->ressortMain.travail = ch->ressortMain.travail + h * (p1.main + 4 * p3.main + p4.main) / 6;
    if constexpr (M == Mode::Reel)
        cumuleBilan(ch, h / 6, plus(plus(p1, 4, p3), 1, p4));
    return emballement;
}

template <> struct PasDense<Integrateur::QuatreEtapes>
{
    template <int NF, Arithmetique A, Mode M> static IssuePas pas(Chaine* c, long image)
    {
        return enIssue(pasQuatreEtapes<NF, A, M>(c, image));
    }
};

// Its memory: the velocities at the start of the last step, om(n-1), which a fresh start takes
// to be the starting ones (prepareChaine) and a continued run reads.
void prepareDepartQuatreEtapes(Chaine* c, const double* memoire)
{
    if (memoire != nullptr)
        for (int i = 0; i < c->nMasses; ++i)
            c->anciennesVitesses[i] = memoire[i];
}

void lisMemoireQuatreEtapes(const Chaine* c, double* memoire)
{
    for (int i = 0; i < c->nMasses; ++i)
        memoire[i] = c->anciennesVitesses[i];
}
} // namespace

int approxRK4(Chaine* c, long image)
{
    return selonChaine(c, [c, image](auto n, auto a) {
        return pasQuatreEtapes<decltype(n)::value, decltype(a)::value>(c, image);
    });
}

const OperationsIntegrateur operationsQuatreEtapes =
    avecMemoire(operationsDenses<Integrateur::QuatreEtapes>(croissanceQuatreEtapes, false),
                prepareDepartQuatreEtapes, lisMemoireQuatreEtapes);
