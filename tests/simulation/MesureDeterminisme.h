#pragma once

// What the determinism table pins, measured on a chain set up with given parameters.

#include "Chaine.h"
#include "Scenario.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// FNV-1a over the bytes of the angles, then of the angular velocities.
unsigned long long empreinteEtat(const Chaine* chaine)
{
    unsigned long long empreinte = 14695981039346656037ull;
    const auto melange = [&empreinte, chaine](const double* valeurs) {
        unsigned char octets[sizeof(double)];
        for (int i = 0; i < nombreMasses(chaine); ++i)
        {
            std::memcpy(octets, &valeurs[i], sizeof octets);
            for (unsigned char octet : octets)
                empreinte = (empreinte ^ octet) * 1099511628211ull;
        }
    };
    melange(lisPositions(chaine));
    melange(lisVitesses(chaine));
    return empreinte;
}

// The text as a C string literal, to paste into the table.
[[maybe_unused]] std::string enLitteral(const std::string& texte)
{
    std::string resultat = "\"";
    for (char c : texte)
        resultat += c == '\n' ? std::string("\\n\"\n     \"") : std::string(1, c);
    return resultat + "\"";
}

struct Mesure
{
    unsigned long long empreinte1000 = 0;
    long dernierPas = 0;
    unsigned long long empreinteFin = 0;
    std::string releve;
};

// Runs the chain's steps as the driver does, twice from the start that `parametres` set, with the
// solver's tolerance that the driver sets: the trajectory, then a failure of the step after the
// 1000th (the chain is given the scripted solver for it).
Mesure mesure(ParametresChaine parametres)
{
    parametres.resolveur = resoudSysScripte;
    Chaine chaine{};
    const auto demarre = [&chaine, &parametres] {
        scenario::reinitialise();
        initResolveur(4.0, 0.0);
        EXPECT_EQ(prepareChaine(&chaine, &parametres), 0);
    };
    Mesure m;
    demarre();
    for (long image = 1; image <= 5000; ++image)
    {
        const IssuePas pas = avancePas(&chaine, image);
        EXPECT_NE(pas, IssuePas::Echec) << image;
        if (image == 1000)
            m.empreinte1000 = empreinteEtat(&chaine);
        m.dernierPas = image;
        if (pas != IssuePas::Fait)
            break;
    }
    m.empreinteFin = empreinteEtat(&chaine);

    demarre();
    for (long image = 1; image <= 1000; ++image)
        avancePas(&chaine, image);
    scenario::faitEchouerSolveur(scenario::appelsSolveur() + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(avancePas(&chaine, 1001), IssuePas::Echec);
    ecritEtatEchec(&chaine, 1001);
    m.releve = testing::internal::GetCapturedStderr();
    scenario::reinitialise();
    libereChaine(&chaine);
    return m;
}
} // namespace
