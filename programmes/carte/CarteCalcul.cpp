// The flip-time map's grid and tiles, and the steps of one start as fil takes them.

#include "CarteCalcul.h"

#include "ArithmetiqueFil.h"  // pi
#include "UtilitesMatrices.h" // seuilAnnulation

#include <cmath> // std::fabs

namespace
{
constexpr double degre = pi / 180.0; // rad, the factor of fil's --angles
constexpr double quartTour = pi / 2; // rad: from the horizontal to the downward vertical
constexpr double nonBasculee = std::numeric_limits<double>::quiet_NaN(); // stopped before a flip

// Centre of cell `indice` of `nombre` equal cells over [min, max].
double centreCellule(double min, double max, int indice, int nombre)
{
    return min + (max - min) * (2.0 * indice + 1.0) / (2.0 * nombre);
}

void placeDepart(Calculateur* c, int colonne, int rangee)
{
    c->angles[static_cast<std::size_t>(c->parametres.tigeX)] =
        angleChaine(angleColonne(&c->parametres, colonne));
    c->angles[static_cast<std::size_t>(c->parametres.tigeY)] =
        angleChaine(angleRangee(&c->parametres, rangee));
}

// The vector mode: the tile's starts handed to the kernel in one list.
int calculeTuileRapide(Calculateur* c, const Tuile& t, double* valeurs)
{
    double theta1[coteTuile * coteTuile];
    double theta2[coteTuile * coteTuile];
    int k = 0;
    for (int j = t.y0; j < t.y0 + t.hauteur; ++j)
        for (int i = t.x0; i < t.x0 + t.largeur; ++i, ++k)
        {
            placeDepart(c, i, j);
            theta1[k] = c->angles[0];
            theta2[k] = c->angles[1];
        }
    basculesRapides(&c->parametres, theta1, theta2, k, valeurs);
    return k;
}
// The exact mode over lanes. Each lane runs one start of the tile as tempsBascule runs it, and
// takes the next start when its run is over; a lane with no start left hangs at rest, where it
// never ends. A start k of the tile is pixel (x0 + k % largeur, y0 + k / largeur).
struct Tournee
{
    int depart[voiesChaine]; // the lane's start in the tile, -1 when idle
    double pas[voiesChaine]; // steps taken by the lane's start (counting the last, even failed),
                             // whole numbers, exact in a double: compared without a branch
    int fin[voiesChaine];    // after a step: the lane's run may be over (1) or goes on (0)
    int prochain;            // the tile's next start to hand out
    int nombre;              // the tile's starts
};

constexpr double jamais = -1e300; // an idle lane's step count, which never reaches the cap

// Gives lane l the tile's next start (its rods as fil starts them, the four-stage scheme's memory
// the starting velocities), or idles it. Returns 1 when it took a start.
int chargeVoie(Calculateur* c, const Tuile& t, Tournee* r, int l)
{
    VoiesChaine* v = &c->voies;
    const int k = r->prochain;
    const bool reste = k < r->nombre;
    if (reste)
    {
        placeDepart(c, t.x0 + k % t.largeur, t.y0 + k / t.largeur);
        ++r->prochain;
    }
    const double* vitesses = c->chaine.vitessesDepart;
    for (int i = 0; i < c->chaine.masses; ++i)
    {
        v->positions[i][l] = reste ? c->angles[static_cast<std::size_t>(i)] : -quartTour;
        v->vitesses[i][l] = reste && vitesses != nullptr ? vitesses[i] : 0.0;
        v->anciennesVitesses[i][l] = v->vitesses[i][l];
    }
    r->depart[l] = reste ? k : -1;
    r->pas[l] = reste ? 0.0 : jamais;
    return reste ? 1 : 0;
}

// After a step of every lane, counts it and marks the lanes whose run may be over: a step that
// was not plainly done, a flip, the cap. Without a branch, so that it costs little beside the
// step; returns whether any lane is marked. The rods beyond the chain's hang in every lane (set
// up by prepareCalculateur), so that the test reads all three.
int repereFins(const Calculateur* c, Tournee* r)
{
    const VoiesChaine* v = &c->voies;
    static_assert(massesVoiesMax == 3, "the test below reads three rods");
    const double pasMax = static_cast<double>(c->parametres.pasMax);
    int quelque = 0;
    for (int l = 0; l < voiesChaine; ++l)
    {
        r->pas[l] = r->pas[l] + 1.0;
        const int bascule = (std::fabs(v->positions[0][l] + quartTour) > pi) |
                            (std::fabs(v->positions[1][l] + quartTour) > pi) |
                            (std::fabs(v->positions[2][l] + quartTour) > pi);
        r->fin[l] = (v->issue[l] != voieFaite) | bascule | (r->pas[l] >= pasMax);
        quelque |= r->fin[l];
    }
    return quelque;
}

// Lane l's run, marked by repereFins: its pixel if it is over, as tempsBascule decides it (a step
// left to the chain taken first). Returns 1 when the run is over.
int concluVoie(Calculateur* c, Tournee* r, int l, double* valeurs)
{
    VoiesChaine* v = &c->voies;
    const long image = static_cast<long>(r->pas[l]);
    if (v->issue[l] == voieParChaine)
        avanceVoieParLaChaine(&c->chaine, &c->etat, v, l, image);
    if (v->issue[l] == voieEchec)
    {
        valeurs[r->depart[l]] = nonBasculee;
        return 1;
    }
    double angles[massesVoiesMax];
    for (int i = 0; i < c->chaine.masses; ++i)
        angles[i] = v->positions[i][l];
    double valeur = jamaisBasculee;
    if (estBasculee(c->chaine.masses, angles))
        valeur = static_cast<double>(image) * c->chaine.intervalleTemps; // tempsSimule
    else if (v->issue[l] == voieEmballee)
        valeur = nonBasculee;
    else if (image < c->parametres.pasMax)
        return 0;
    valeurs[r->depart[l]] = valeur;
    return 1;
}

int calculeTuileVoies(Calculateur* c, const Tuile& t, double* valeurs)
{
    Tournee r{};
    r.nombre = t.largeur * t.hauteur;
    if (c->parametres.pasMax <= 0)
    {
        for (int k = 0; k < r.nombre; ++k)
            valeurs[k] = jamaisBasculee;
        return r.nombre;
    }
    int actives = 0;
    for (int l = 0; l < voiesChaine; ++l)
        actives += chargeVoie(c, t, &r, l);
    while (actives > 0)
    {
        avanceVoies(&c->reglagesVoies, &c->voies);
        if (repereFins(c, &r) == 0)
            continue;
        for (int l = 0; l < voiesChaine; ++l)
            if (r.fin[l] == 1 && r.depart[l] >= 0 && concluVoie(c, &r, l, valeurs) == 1)
                actives += chargeVoie(c, t, &r, l) - 1;
    }
    return r.nombre;
}
} // namespace

double angleColonne(const ParametresCarte* p, int colonne)
{
    return centreCellule(p->xMin, p->xMax, colonne, p->largeur);
}

double angleRangee(const ParametresCarte* p, int rangee)
{
    return centreCellule(p->yMin, p->yMax, rangee, p->hauteur);
}

double angleChaine(double degres)
{
    // fil's --angles reader: (value + offset) * scale, the offset being -90 degrees.
    return (degres + -90.0) * degre;
}

bool estBasculee(int masses, const double* angles)
{
    // Written "> pi" so that a NaN angle (a state past a runaway) never counts as a flip.
    for (int i = 0; i < masses; ++i)
        if (std::fabs(angles[i] + quartTour) > pi)
            return true;
    return false;
}

int nombreTuiles(const ParametresCarte* p)
{
    return ((p->largeur + coteTuile - 1) / coteTuile) * ((p->hauteur + coteTuile - 1) / coteTuile);
}

Tuile decoupeTuile(const ParametresCarte* p, int indice)
{
    const int parRangee = (p->largeur + coteTuile - 1) / coteTuile;
    Tuile t{(indice % parRangee) * coteTuile, (indice / parRangee) * coteTuile, coteTuile, coteTuile};
    if (t.x0 + t.largeur > p->largeur)
        t.largeur = p->largeur - t.x0;
    if (t.y0 + t.hauteur > p->hauteur)
        t.hauteur = p->hauteur - t.y0;
    return t;
}

void placeTuile(const ParametresCarte* p, int indice, const double* valeurs, double* carte)
{
    const Tuile t = decoupeTuile(p, indice);
    for (int j = 0; j < t.hauteur; ++j)
        for (int i = 0; i < t.largeur; ++i)
            carte[static_cast<std::size_t>(t.y0 + j) * static_cast<std::size_t>(p->largeur) +
                  static_cast<std::size_t>(t.x0 + i)] = valeurs[j * t.largeur + i];
}

int prepareCalculateur(Calculateur* c, const ParametresCarte* p)
{
    c->parametres = *p;
    c->chaine = p->chaine;
    c->angles.assign(p->chaine.anglesDepart, p->chaine.anglesDepart + p->chaine.masses);
    c->chaine.anglesDepart = c->angles.data();
    c->etat = Chaine{};
    c->parVoies = c->parametres.mode == ModeCarte::Exact && voiesPossibles(&c->chaine);
    c->voies = VoiesChaine{}; // and the rods beyond the chain's hang, where they never flip
    for (int i = c->chaine.masses; i < massesVoiesMax; ++i)
        for (int l = 0; l < voiesChaine; ++l)
            c->voies.positions[i][l] = -quartTour;
    c->reglagesVoies = ReglagesVoies{
        c->chaine.masses,       c->chaine.integrateur, c->chaine.intervalleTemps,
        c->chaine.seuilVitesse, c->chaine.gravite,     seuilAnnulation(c->chaine.toleranceResolveur)};
    return prepareChaine(&c->etat, &c->chaine);
}

void libereCalculateur(Calculateur* c)
{
    libereChaine(&c->etat);
}

double tempsBascule(Calculateur* c, int colonne, int rangee)
{
    placeDepart(c, colonne, rangee);
    // As fil sets its chain up for a run: the start, the four-stage scheme's remembered velocities
    // with it. The chain keeps its block, so nothing is allocated.
    if (prepareChaine(&c->etat, &c->chaine) != 0)
        return nonBasculee;
    const int masses = c->chaine.masses;
    const long pasMax = c->parametres.pasMax;
    for (long image = 1; image <= pasMax; ++image)
    {
        const IssuePas pas = avancePas(&c->etat, image);
        if (pas == IssuePas::Echec)
            return nonBasculee; // fil writes no row for that step, and stops
        if (estBasculee(masses, lisPositions(&c->etat)))
            return tempsSimule(&c->etat);
        if (pas == IssuePas::Emballement)
            return nonBasculee; // fil's last row is this state, which did not flip
    }
    return jamaisBasculee;
}

double exposantPixel(Calculateur* c, int colonne, int rangee)
{
    // As fil's run: the chain set up at the start, the copies beside it (Benettin's method,
    // Lyapunov.h), one step of each per step of the chain, the first exponent at the end. The
    // copies are set up per start, from its state: one allocation beside thousands of steps. A
    // copy's runaway or failed step ends the pixel as NaN, the estimates meaning nothing after
    // it (fil goes on and prints them: only a start near the threshold meets this).
    placeDepart(c, colonne, rangee);
    if (prepareChaine(&c->etat, &c->chaine) != 0)
        return nonBasculee;
    SuiviLyapunov suivi{};
    if (prepareLyapunov(&suivi, &c->etat, &c->parametres.lyapunov) != 0)
        return nonBasculee;
    double exposant = nonBasculee;
    long image = 1;
    for (; image <= c->parametres.pasMax; ++image)
        if (avancePas(&c->etat, image) != IssuePas::Fait ||
            avanceLyapunov(&suivi, &c->etat) != IssuePas::Fait)
            break;
    if (image > c->parametres.pasMax)
        exposant = lisExposants(&suivi)[0];
    libereLyapunov(&suivi);
    return exposant;
}

int calculeTuile(Calculateur* c, int indice, double* valeurs)
{
    const Tuile t = decoupeTuile(&c->parametres, indice);
    const bool lyapunov = c->parametres.mesure == MesureCarte::Lyapunov;
    if (!lyapunov && c->parametres.mode == ModeCarte::Vecteur)
        return calculeTuileRapide(c, t, valeurs);
    if (!lyapunov && c->parVoies)
        return calculeTuileVoies(c, t, valeurs);
    double (*const mesure)(Calculateur*, int, int) = lyapunov ? exposantPixel : tempsBascule;
    int k = 0;
    for (int j = t.y0; j < t.y0 + t.hauteur; ++j)
        for (int i = t.x0; i < t.x0 + t.largeur; ++i)
            valeurs[k++] = mesure(c, i, j);
    return k;
}
