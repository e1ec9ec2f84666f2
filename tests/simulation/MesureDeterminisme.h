#pragma once

// What the determinism table pins, measured on the chain as the library holds it.

#include "Chaine.h"
#include "Scenario.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// FNV-1a over the bytes of the angles, then of the angular velocities.
unsigned long long empreinteEtat()
{
    unsigned long long empreinte = 14695981039346656037ull;
    const auto melange = [&empreinte](const double* valeurs) {
        unsigned char octets[sizeof(double)];
        for (int i = 0; i < nombreMasses(); ++i)
        {
            std::memcpy(octets, &valeurs[i], sizeof octets);
            for (unsigned char octet : octets)
                empreinte = (empreinte ^ octet) * 1099511628211ull;
        }
    };
    melange(lisPositions());
    melange(lisVitesses());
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

// Runs the chain's steps as the driver does, twice from the state that `demarre` sets: the
// trajectory, then a failure of the step after the 1000th.
Mesure mesure(void (*demarre)())
{
    Mesure m;
    demarre();
    for (long image = 1; image <= 5000; ++image)
    {
        const Pas pas = avancePas(image);
        EXPECT_NE(pas, Pas::Echec) << image;
        if (image == 1000)
            m.empreinte1000 = empreinteEtat();
        m.dernierPas = image;
        if (pas != Pas::Fait)
            break;
    }
    m.empreinteFin = empreinteEtat();

    demarre();
    for (long image = 1; image <= 1000; ++image)
        avancePas(image);
    scenario::faitEchouerSolveur(scenario::appelsSolveur() + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(avancePas(1001), Pas::Echec);
    ecritEtatEchec(1001);
    m.releve = testing::internal::GetCapturedStderr();
    scenario::reinitialise();
    return m;
}

} // namespace
