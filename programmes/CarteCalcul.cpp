// The flip-time map's grid and tiles, and the steps of one start as fil takes them.

#include "CarteCalcul.h"

#include "ResolveurChoisi.h" // resolveurFil: the solver of fil's chains

#include <cmath> // std::fabs

namespace
{
constexpr double pi = 3.14159265358979323846;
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
    if (c->chaine.resolveur == nullptr)
        c->chaine.resolveur = resolveurFil;
    c->angles.assign(p->chaine.anglesDepart, p->chaine.anglesDepart + p->chaine.masses);
    c->chaine.anglesDepart = c->angles.data();
    c->etat = Chaine{};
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
        const Pas pas = avancePas(&c->etat, image);
        if (pas == Pas::Echec)
            return nonBasculee; // fil writes no row for that step, and stops
        if (estBasculee(masses, lisPositions(&c->etat)))
            return tempsSimule(&c->etat);
        if (pas == Pas::Emballement)
            return nonBasculee; // fil's last row is this state, which did not flip
    }
    return jamaisBasculee;
}

int calculeTuile(Calculateur* c, int indice, double* valeurs)
{
    const Tuile t = decoupeTuile(&c->parametres, indice);
    if (c->parametres.mode == ModeCarte::Vecteur)
        return calculeTuileRapide(c, t, valeurs);
    int k = 0;
    for (int j = t.y0; j < t.y0 + t.hauteur; ++j)
        for (int i = t.x0; i < t.x0 + t.largeur; ++i)
            valeurs[k++] = tempsBascule(c, i, j);
    return k;
}
