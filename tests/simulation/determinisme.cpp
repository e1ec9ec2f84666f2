// The trajectory of each program from the horizontal start and its failure dump, against the
// pinned table (TableDeterminisme.h).

#include "ModuleSousTest.h"
#include "ProgrammeAttendu.h"
#include "Scenario.h"
#include "TableDeterminisme.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr attendu::Programme programme = attendu::parametresCompiles();

const determinisme::Ligne* ligneDeLaTable()
{
    for (const determinisme::Ligne& ligne : determinisme::lignes)
        if (std::strcmp(ligne.programme, programme.nom) == 0)
            return &ligne;
    return nullptr;
}

// FNV-1a over the bytes of the angles, then of the angular velocities.
unsigned long long empreinteEtat()
{
    unsigned long long empreinte = 14695981039346656037ull;
    const auto melange = [&empreinte](const double* valeurs) {
        unsigned char octets[sizeof(double)];
        for (int i = 0; i < N; ++i)
        {
            std::memcpy(octets, &valeurs[i], sizeof octets);
            for (unsigned char octet : octets)
                empreinte = (empreinte ^ octet) * 1099511628211ull;
        }
    };
    melange(positions);
    melange(vitesses);
    return empreinte;
}

// The text as a C string literal, to paste into the table.
std::string enLitteral(const std::string& texte)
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

// Runs the program's steps as the driver does, from a freshly started program.
Mesure mesure()
{
    Mesure m;
    oublieAnciennesVitesses();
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

    oublieAnciennesVitesses();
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

TEST(Determinisme, CommeLaTableLeFixe)
{
    const Mesure m = mesure();
    const determinisme::Ligne* ligne = ligneDeLaTable();
    ASSERT_NE(ligne, nullptr) << "no row; the measured one is:\n    {\"" << programme.nom << "\", "
                              << m.empreinte1000 << "ull, " << m.dernierPas << ", " << m.empreinteFin << "ull,\n     "
                              << enLitteral(m.releve) << "},";
    EXPECT_EQ(m.empreinte1000, ligne->empreinte1000);
    EXPECT_EQ(m.dernierPas, ligne->dernierPas);
    EXPECT_EQ(m.empreinteFin, ligne->empreinteFin);
    EXPECT_EQ(m.releve, ligne->releve);
}
} // namespace
