// Classic fourth-order Runge-Kutta, a fragment of Chaine.cpp (OperationsIntegrateur.h): included
// after the chain's kernels, so that its step is compiled as one function with them.

namespace
{
// Classic fourth-order Runge-Kutta on y = (th, om), y' = (om, alpha(th, om)); see Hairer,
// Norsett & Wanner, Solving Ordinary Differential Equations I, section II.1, table 1.2.
// With a1..a4 the stage accelerations, the angle slopes are om, om + h/2 a1, om + h/2 a2 and
// om + h a3, so that the angles advance by h om + h^2/6 (a1 + a2 + a3).
// Same results and failures as the four-stage step.
// Held (Mode::Tenu): the hand's work, an extra state variable of derivative F . v_k, takes RK4's
// weights, W(n+1) = W(n) + h (P1 + 2 P2 + 2 P3 + P4) / 6. A real pendulum (Mode::Reel): the
// general equations at the stages' times t, t + h/2, t + h/2, t + h, and D and W by RK4's weights.
template <int NF, Arithmetique A, Mode M = Mode::Libre> int pasRK4Classique(Chaine* ch, long image)
{
    const int N = masses<NF>(ch);
    Brouillon<NF> b(ch);
    double* pentes = b.pentes;
    double* angleEssai = b.angleEssai;
    double* vitesseEssai = b.vitesseEssai;
    double* a1 = pentes;
    double* a2 = pentes + N;
    double* a3 = pentes + 2 * N;
    double* a4 = pentes + 3 * N;
    const double h = ch->intervalleTemps;
    const double seuil = ch->reglages.seuilVitesse;
    double* const positions = ch->positions;
    double* const vitesses = ch->vitesses;
    const double* th = positions;
    const double* om = vitesses;
    [[maybe_unused]] Puissances p1{}, p2{}, p3{}, p4{}; // the stages' powers
    [[maybe_unused]] const double t = M == Mode::Reel ? tempsSimule(ch) : 0.0;

    // The failure messages name the step "approxRK4Classique", as fil's have always written them.
    if (!resoudEtape<NF, A, M>(ch, "approxRK4Classique", th, om, a1, 1, image, &p1, t))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * om[i];
        vitesseEssai[i] = om[i] + h / 2 * a1[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4Classique", angleEssai, vitesseEssai, a2, 2, image, &p2, t + h / 2))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * (om[i] + h / 2 * a1[i]);
        vitesseEssai[i] = om[i] + h / 2 * a2[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4Classique", angleEssai, vitesseEssai, a3, 3, image, &p3, t + h / 2))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h * (om[i] + h / 2 * a2[i]);
        vitesseEssai[i] = om[i] + h * a3[i];
    }
    if (!resoudEtape<NF, A, M>(ch, "approxRK4Classique", angleEssai, vitesseEssai, a4, 4, image, &p4, t + h))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        positions[i] = th[i] + h * om[i] + h * h / 6 * (a1[i] + a2[i] + a3[i]);
        vitesses[i] = om[i] + h / 6 * (a1[i] + 2 * a2[i] + 2 * a3[i] + a4[i]);
        if (estEmballee(vitesses[i], seuil))
            emballement = 1;
    }
    if constexpr (M == Mode::Tenu)
        ch->ressortMain.travail = ch->ressortMain.travail + h / 6 * (p1.main + 2 * p2.main + 2 * p3.main + p4.main);
    if constexpr (M == Mode::Reel)
        cumuleBilan(ch, h / 6, plus(plus(plus(p1, 2, p2), 2, p3), 1, p4));
    return emballement;
}

template <> struct PasDense<Integrateur::RK4Classique>
{
    template <int NF, Arithmetique A, Mode M> static IssuePas pas(Chaine* c, long image)
    {
        return enIssue(pasRK4Classique<NF, A, M>(c, image));
    }
};
} // namespace

const OperationsIntegrateur operationsRK4Classique =
    operationsDenses<Integrateur::RK4Classique>(croissanceRK4Classique, false);
