// The driver's state machine, shared by every program. Every way back to the start goes through
// reinitAffichage, every way out through arretAffichage.

#include "Pilote.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, pause, ...
#include "UtilitesMatrices.h" // initResolveur

namespace
{
constexpr int largeurFenetre = 500; // pixels
constexpr int hauteurFenetre = 500; // pixels
constexpr int longueurFil = 200;    // pixels, the whole chain

ParametresPilote reglages; // the running program's parameters

// States of the driver.
enum class Etat
{
    Reinitialisation,
    PauseDepart,
    Animation,
    Echec,
    Emballement,
    Fin
};

int dessine()
{
    return reglages.dessineChaine ? reglages.dessineChaine(lisPositions()) : afficheFilAngles(lisPositions());
}

// Delete goes back to the start; any other answer ends the program.
Etat apresPauseArret(Etat sinon)
{
    if (AffichageMasses::pause() != 2)
        return sinon;
    reinitAffichage();
    return Etat::Reinitialisation;
}

// Computes one step; when a frame is due, draws it and reads the keyboard.
Etat anime(long* image)
{
    ++*image;
    switch (avancePas(*image))
    {
    case Pas::Echec:
        return Etat::Echec;
    case Pas::Emballement:
        return Etat::Emballement;
    case Pas::Fait:
        break;
    }
    if (verifieEtTemporise(dureePas() * 1000.0, reglages.ralenti) == 0)
        return Etat::Animation;
    dessine();
    switch (gereEvenements())
    {
    case 1:
        return Etat::Fin;
    case 2:
        reinitAffichage();
        return Etat::Reinitialisation;
    default:
        return Etat::Animation;
    }
}

// The start pause: Enter starts, Escape ends, Delete keeps waiting (the chain is already at its
// start).
Etat attendDepart(int* statut)
{
    switch (AffichageMasses::pause())
    {
    case 0:
        return Etat::Animation;
    case 1:
        return Etat::Fin;
    case -1:
        // The display never opened (its own message says so): waiting would spin.
        *statut = 2;
        return Etat::Fin;
    default:
        return Etat::PauseDepart;
    }
}
} // namespace

int pilote(const ParametresPilote& parametres)
{
    reglages = parametres;
    if (prepareChaine(parametres.chaine) == -1)
        return 2;
    initAffichage(largeurFenetre, hauteurFenetre, parametres.chaine.masses, longueurFil);
    if (parametres.completeAffichage)
        parametres.completeAffichage();
    initResolveur(4.0, 0.0);
    long image = 0; // steps since the last reset
    int statut = 0;
    Etat etat = Etat::Reinitialisation;
    while (etat != Etat::Fin)
    {
        switch (etat)
        {
        case Etat::Reinitialisation:
            initMasses();
            dessine();
            image = 0;
            etat = Etat::PauseDepart;
            break;
        case Etat::PauseDepart:
            etat = attendDepart(&statut);
            break;
        case Etat::Animation:
            etat = anime(&image);
            break;
        case Etat::Echec:
            ecritEtatEchec(image);
            filEnRouge();
            dessine();
            etat = apresPauseArret(Etat::Fin);
            statut = etat == Etat::Fin ? 1 : 0;
            break;
        case Etat::Emballement:
            etat = apresPauseArret(Etat::Fin);
            break;
        case Etat::Fin:
            break;
        }
    }
    arretAffichage();
    return statut;
}
