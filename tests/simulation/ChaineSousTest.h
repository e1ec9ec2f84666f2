#pragma once

// The tests of the simulation library and of the driver run for the rows of the program table
// (programmes[] in Programmes.h): each case is a value-parameterised test over the rows it
// applies to, named after the program (Suite.Case/fil_rk4_10). ChaineDuProgramme holds a chain
// set up as the program sets it up, its arrays in reach, its solver the scripted one.

#include "Chaine.h"
#include "Programmes.h"
#include "Scenario.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// A program in gtest's messages: its name.
inline void PrintTo(const Programme& programme, std::ostream* flux)
{
    *flux << programme.nom;
}

inline void PrintTo(IssuePas pas, std::ostream* flux)
{
    *flux << (pas == IssuePas::Fait ? "IssuePas::Fait" : pas == IssuePas::Echec ? "IssuePas::Echec" : "IssuePas::Emballement");
}

namespace
{
std::string nomDuProgramme(const testing::TestParamInfo<Programme>& info)
{
    return info.param.nom;
}

// The rows that a case applies to.
[[maybe_unused]] std::vector<Programme> programmesOu(bool (*garde)(const Programme&))
{
    std::vector<Programme> choisis;
    for (const Programme& programme : programmes)
        if (garde(programme))
            choisis.push_back(programme);
    return choisis;
}

const std::vector<Programme> tousLesProgrammes(programmes, programmes + nombreProgrammes);

[[maybe_unused]] bool estEuler(const Programme& programme)
{
    return programme.integrateur == Integrateur::Euler;
}

[[maybe_unused]] bool estQuatreEtapes(const Programme& programme)
{
    return programme.integrateur == Integrateur::QuatreEtapes;
}

// The chain's parameters in a program, with the scripted solver.
ParametresChaine chaineScriptee(const Programme& programme)
{
    ParametresChaine parametres = chaineDuProgramme(programme);
    parametres.resolveur = resoudSysScripte;
    return parametres;
}

class ChaineDuProgramme : public testing::TestWithParam<Programme>
{
  protected:
    void SetUp() override
    {
        demarre();
    }

    void TearDown() override
    {
        libereChaine(&chaine);
        scenario::reinitialise();
    }

    // The chain of a freshly started program: at rest, every rod horizontal, and no previous
    // velocity remembered but zero. The scripts are cleared: the solver solves for real.
    void demarre()
    {
        scenario::reinitialise();
        const ParametresChaine parametres = chaineScriptee(GetParam());
        ASSERT_EQ(prepareChaine(&chaine, &parametres), 0);
    }

    bool quatreEtapes() const
    {
        return estQuatreEtapes(GetParam());
    }

    const int N = GetParam().masses;
    const std::size_t octetsEtat = sizeof(double) * static_cast<std::size_t>(N); // of positions or vitesses
    Chaine chaine{};
};
} // namespace
