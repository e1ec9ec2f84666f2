// The driver's state machine, shared by every program. Every way back to the start goes through
// reinitAffichage, every way out through arretAffichage.

#include "Pilote.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, pause, ...
#include "Souris.h"
#include "UtilitesMatrices.h" // initResolveur

namespace
{
constexpr int largeurFenetre = 500; // pixels
constexpr int hauteurFenetre = 500; // pixels
constexpr int longueurFil = 200;    // pixels, the whole chain

ParametresPilote reglages; // the running program's parameters
Faisceau faisceau;         // the chains the driver runs, the first drawn as the eight programs' wire
bool departChange = false; // a drag in a pause has set the chains at a new start since the last look

// States of the driver.
enum class Etat
{
    Reinitialisation,
    PauseDepart,
    DepartSaisi, // a pause left after a drag set a new start: the steps count from it
    Animation,
    Echec,
    Emballement,
    Fin
};

int dessine()
{
    if (reglages.dessineChaines != nullptr)
        return reglages.dessineChaines(faisceau.chaines, faisceau.arrets, faisceau.nombre);
    return afficheFilAngles(lisPositions(&faisceau.chaines[0]));
}

bool plusieursChaines()
{
    return faisceau.nombre > 1;
}

// The chains at their start, as a reset puts them: the one a drag set, if any.
void poseDepart()
{
    initFaisceau(&faisceau);
    if (reglages.souris)
    {
        lacheTout(&faisceau);
        imposeDepartSaisi(&faisceau);
        if (reglages.departPose != nullptr)
            reglages.departPose(faisceau.chaines, faisceau.nombre, departSaisi());
    }
    if (reglages.suitChaine != nullptr)
        reglages.suitChaine(&faisceau.chaines[0], 0);
}
// After a pause left by Enter: the steps count from the start a drag set in it, if any.
Etat suiteApresPause(Etat sinon)
{
    if (!departChange)
        return sinon;
    departChange = false;
    return Etat::DepartSaisi;
}

// Delete goes back to the start; any other answer ends the program, unless a drag in the pause set
// a new start for Enter to start from.
Etat apresPauseArret(Etat sinon)
{
    const int reponse = AffichageMasses::pause();
    if (reponse == Continuer)
        return suiteApresPause(sinon);
    departChange = false;
    if (reponse != Reinitialiser)
        return sinon;
    reinitAffichage();
    return Etat::Reinitialisation;
}

// Of several chains, one that fails or runs away stops alone, and a failure is written as it
// happens; the run stops with the last.
IssuePas avanceChaines(long image)
{
    const IssuePas resultat = avanceFaisceau(&faisceau, image);
    if (reglages.suitChaine != nullptr && faisceau.arrets[0] == IssuePas::Fait)
        reglages.suitChaine(&faisceau.chaines[0], image);
    if (plusieursChaines())
        for (int k = 0; k < faisceau.nombre; ++k)
            if (faisceau.imagesArret[k] == image && faisceau.arrets[k] == IssuePas::Echec)
                ecritEtatEchec(&faisceau.chaines[k], image);
    return resultat;
}

// One step of the chains: Etat::Animation when it is done, else the state its stop leads to.
Etat avance(long* image)
{
    ++*image;
    switch (avanceChaines(*image))
    {
    case IssuePas::Echec:
        return Etat::Echec;
    case IssuePas::Emballement:
        return Etat::Emballement;
    case IssuePas::Fait:
        break;
    }
    return Etat::Animation;
}

// The frame just drawn, then the keyboard's answer.
Etat ecoute()
{
    dessine();
    switch (gereEvenements())
    {
    case Quitter:
        return Etat::Fin;
    case Reinitialiser:
        departChange = false;
        reinitAffichage();
        return Etat::Reinitialisation;
    default:
        return suiteApresPause(Etat::Animation);
    }
}

// The eight programs' animation: one step; when a frame is due, draws it and reads the keyboard.
Etat anime(long* image)
{
    const Etat suite = avance(image);
    if (suite != Etat::Animation)
        return suite;
    if (verifieEtTemporise(dureePas(&faisceau.chaines[0]) * 1000.0, reglages.ralenti) == ImageNonDue)
        return Etat::Animation;
    return ecoute();
}

// fil's: the same, and between frames the keyboard is read too whenever clavierEntreImages asks.
Etat animeEnEcoutant(long* image)
{
    const Etat suite = avance(image);
    if (suite != Etat::Animation)
        return suite;
    if (verifieEtTemporise(dureePas(&faisceau.chaines[0]) * 1000.0, reglages.ralenti) == ImageNonDue &&
        !reglages.clavierEntreImages())
        return Etat::Animation;
    return ecoute();
}

// The start pause: Enter starts, Escape ends, Delete keeps waiting (the chain is already at its
// start), or after a drag goes back to the chains' own start.
Etat attendDepart(int* statut)
{
    const int reponse = AffichageMasses::pause();
    departChange = false; // the steps count from 0 already
    switch (reponse)
    {
    case Continuer:
        return Etat::Animation;
    case Reinitialiser:
        if (!departSaisi())
            return Etat::PauseDepart;
        oublieDepartSaisi();
        reinitAffichage();
        return Etat::Reinitialisation;
    case Quitter:
        return Etat::Fin;
    case AffichageFerme:
        // The display never opened (its own message says so): waiting would spin.
        *statut = 2;
        return Etat::Fin;
    default:
        return Etat::PauseDepart;
    }
}

// A step that failed: one chain's state is written and its wire turns red; of several, each
// wrote its state when it stopped, and the wire keeps telling late frames only.
Etat echoue(long image, int* statut)
{
    if (!plusieursChaines())
    {
        ecritEtatEchec(&faisceau.chaines[0], image);
        filEnRouge();
    }
    dessine();
    const Etat suite = apresPauseArret(Etat::Fin);
    *statut = suite == Etat::Fin ? 1 : 0;
    return suite;
}
} // namespace

// A drag's end is a reset to the new start within the pause: the display starts a new run too
// (black wire, trail cleared, pacing clocks).
void sourisPilote(const SDL_Event* evenement, bool enPause)
{
    if (!reglages.souris)
        return;
    switch (gereSouris(&faisceau, evenement, enPause))
    {
    case ReponseSouris::Deplacee:
        dessine();
        break;
    case ReponseSouris::NouveauDepart:
        reinitAffichage();
        if (reglages.departPose != nullptr)
            reglages.departPose(faisceau.chaines, faisceau.nombre, departSaisi());
        if (reglages.suitChaine != nullptr)
            reglages.suitChaine(&faisceau.chaines[0], 0);
        dessine();
        departChange = true;
        break;
    case ReponseSouris::Rien:
        break;
    }
}

int pilote(const ParametresPilote& parametres)
{
    reglages = parametres;
    if (prepareFaisceau(&faisceau, parametres.chaines, parametres.nombreChaines) == -1)
        return 2;
    initAffichage(largeurFenetre, hauteurFenetre, parametres.chaines[0].masses, longueurFil);
    reglages.souris = parametres.souris && prepareSouris(&faisceau, largeurFenetre, hauteurFenetre, longueurFil) == 0;
    if (parametres.completeAffichage)
        parametres.completeAffichage();
    // A real pendulum's display has its own scale, which the mouse takes.
    if (parametres.echelleAffichage != nullptr)
        regleEchelleSouris(parametres.echelleAffichage());
    initResolveur(4.0, 0.0);
    // The animation chosen once: the eight programs' loop, or fil's, which listens between frames.
    Etat (*const animation)(long*) = parametres.clavierEntreImages != nullptr ? animeEnEcoutant : anime;
    long image = 0; // steps since the last reset
    int statut = 0;
    Etat etat = Etat::Reinitialisation;
    while (etat != Etat::Fin)
    {
        switch (etat)
        {
        case Etat::Reinitialisation:
            poseDepart();
            dessine();
            image = 0;
            etat = Etat::PauseDepart;
            break;
        case Etat::PauseDepart:
            etat = attendDepart(&statut);
            break;
        case Etat::Animation:
            etat = animation(&image);
            break;
        case Etat::DepartSaisi:
            image = 0;
            etat = Etat::Animation;
            break;
        case Etat::Echec:
            etat = echoue(image, &statut);
            break;
        case Etat::Emballement:
            if (plusieursChaines())
                dessine();
            etat = apresPauseArret(Etat::Fin);
            break;
        case Etat::Fin:
            break;
        }
    }
    arretAffichage();
    return statut;
}
