#pragma once

// The table of the time integrators (integrateurs.def) as the programs read it: each one's name
// on the command line, whether it takes an acceleration method, whether the map's lanes step it,
// the CSV columns of its memory and the words that fil's --help and its page give it. Nothing
// above the model lists the integrators itself.

#include "Chaine.h" // Integrateur

#include <cstring> // std::strlen, std::strncmp
#include <string>  // listeIntegrateurs: the programs' texts

// The most groups of N doubles that an integrator's memory holds (RATTLE's five arrays).
constexpr int groupesMemoireMax = 5;

struct DescriptionIntegrateur
{
    Integrateur integrateur;
    const char* nom;    // on the command line, in the CSV's first line and in the messages
    bool accelerations; // its steps take the chain's acceleration method (MethodeAccelerations)
    bool voies;         // the map's lanes step it (ChaineVoies.h)
    // The memory beyond the angles and velocities (memoireIntegrateur, lisMemoire): one CSV column
    // prefix per group of N doubles, in lisMemoire's order, null after the last.
    const char* colonnesMemoire[groupesMemoireMax];
    const char* aide;        // --help's words for it
    const char* page;        // the page's words for it in the integrator's list
    const char* aideMemoire; // --resumable's words for its memory ("" without memory)
};

#define FIL_COLONNES(...)                                                                                    \
    {                                                                                                        \
        __VA_ARGS__                                                                                          \
    }
inline constexpr DescriptionIntegrateur integrateursDecrits[] = {
#define FIL_INTEGRATEUR(enumere, source, nom, accelerations, voies, colonnes, aide, page, aideMemoire)       \
    {Integrateur::enumere, nom, accelerations != 0, voies != 0, colonnes, aide, page, aideMemoire},
#include "integrateurs.def"
#undef FIL_INTEGRATEUR
};
#undef FIL_COLONNES
constexpr int nombreIntegrateurs =
    static_cast<int>(sizeof integrateursDecrits / sizeof integrateursDecrits[0]);

// The table's rows are in the enumeration's order.
constexpr bool tableDansOrdre()
{
    for (int i = 0; i < nombreIntegrateurs; ++i)
        if (static_cast<int>(integrateursDecrits[i].integrateur) != i)
            return false;
    return true;
}
static_assert(tableDansOrdre(), "integrateurs.def lists the enumerators in order");

constexpr const DescriptionIntegrateur& descriptionDe(Integrateur integrateur)
{
    return integrateursDecrits[static_cast<int>(integrateur)];
}

// Whether the integrator's steps take an acceleration method; the RATTLE family, whose state is
// the masses' Cartesian positions and velocities, uses none at all.
constexpr bool utiliseAccelerations(Integrateur integrateur)
{
    return descriptionDe(integrateur).accelerations;
}

// The groups of N doubles of its memory (memoireIntegrateur is this times N).
constexpr int groupesMemoire(Integrateur integrateur)
{
    int groupes = 0;
    while (groupes < groupesMemoireMax && descriptionDe(integrateur).colonnesMemoire[groupes] != nullptr)
        ++groupes;
    return groupes;
}

// The integrator named by the whole of texte's first `longueur` characters; false when none is.
inline bool integrateurNomme(const char* texte, std::size_t longueur, Integrateur* integrateur)
{
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        if (std::strlen(d.nom) == longueur && std::strncmp(texte, d.nom, longueur) == 0)
        {
            *integrateur = d.integrateur;
            return true;
        }
    return false;
}

// The words that `mot` gives each integrator (an empty one leaves it out), joined as a sentence
// lists them: "a, b and c" with derniere " and ". The programs' texts that name the integrators.
template <typename F> std::string listeIntegrateurs(F mot, const char* derniere)
{
    std::string mots[nombreIntegrateurs];
    int nombre = 0;
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        if (!(mots[nombre] = mot(d)).empty())
            ++nombre;
    std::string texte;
    for (int k = 0; k < nombre; ++k)
        texte += (k == 0 ? "" : (k + 1 == nombre ? derniere : ", ")) + mots[k];
    return texte;
}
