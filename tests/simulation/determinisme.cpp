// The trajectory of each program from the horizontal start and its failure dump, against the
// pinned table (TableDeterminisme.h).

#include "ModuleSousTest.h"
#include "ProgrammeAttendu.h"
#include "Scenario.h"
#include "MesureDeterminisme.h"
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

TEST(Determinisme, CommeLaTableLeFixe)
{
    const Mesure m = mesure(oublieAnciennesVitesses);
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
