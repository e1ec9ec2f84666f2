#include "Progression.h"

#include <gtest/gtest.h>
#include <poll.h>   // poll: the terminal's bytes waited for
#include <pty.h>    // openpty
#include <string>   // std::string
#include <unistd.h> // dup, dup2, pipe, read
#include <vector>   // std::vector

namespace
{
// The line a bar leaves when it ends: blank.
const std::string effacement = "\r" + std::string(48, ' ') + "\r";

// What `dessine` writes on the standard error stream when that stream is `descripteur`, read back
// from `lecture` until it ends with `fin` (a terminal hands its bytes on a moment later) or,
// with `fin` empty, as much as is there at once.
template <typename Dessin>
std::string sortieSur(int descripteur, int lecture, Dessin dessine, const std::string& fin)
{
    std::fflush(stderr);
    const int ancien = ::dup(STDERR_FILENO);
    ::dup2(descripteur, STDERR_FILENO);
    dessine();
    std::fflush(stderr);
    ::dup2(ancien, STDERR_FILENO);
    ::close(ancien);
    std::string texte;
    char morceau[4096];
    // A generous bound that only tells a hang from a slow machine.
    for (int attente = 0; attente < 200; ++attente)
    {
        pollfd pret{lecture, POLLIN, 0};
        if (::poll(&pret, 1, fin.empty() ? 0 : 100) <= 0)
        {
            if (fin.empty())
                break;
            continue;
        }
        const ssize_t n = ::read(lecture, morceau, sizeof morceau);
        if (n <= 0)
            break;
        texte.append(morceau, static_cast<size_t>(n));
        if (!fin.empty() && texte.size() >= fin.size() &&
            texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0)
            break;
    }
    return texte;
}

// A bar over 60 units, advanced one unit at a time (and a little more, which redraws nothing).
std::string barreSur(int descripteur, int lecture, const std::string& fin)
{
    return sortieSur(
        descripteur, lecture,
        [] {
            Progression barre;
            demarreProgression(&barre, 60.0);
            for (int s = 0; s <= 60; ++s)
            {
                avanceProgression(&barre, s);
                avanceProgression(&barre, s + 0.001);
            }
            termineProgression(&barre);
        },
        fin);
}

// The pieces of a bar's output: each drawing from its '\r' to its '%', then what clears it.
std::vector<std::string> dessins(const std::string& texte)
{
    std::vector<std::string> morceaux;
    std::size_t debut = 0;
    for (std::size_t fin = texte.find('%'); fin != std::string::npos; fin = texte.find('%', debut))
    {
        morceaux.push_back(texte.substr(debut, fin + 1 - debut));
        debut = fin + 1;
    }
    morceaux.push_back(texte.substr(debut));
    return morceaux;
}
} // namespace

TEST(Progression, RienQuandLeFluxNEstPasUnTerminal)
{
    int tuyau[2];
    ASSERT_EQ(::pipe(tuyau), 0);
    EXPECT_EQ(barreSur(tuyau[1], tuyau[0], ""), "");
    ::close(tuyau[0]);
    ::close(tuyau[1]);
}

TEST(Progression, UneBarreSurUnTerminal)
{
    int maitre, esclave;
    ASSERT_EQ(::openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    const std::string texte = barreSur(esclave, maitre, effacement);
    EXPECT_NE(texte.find("\r[" + std::string(40, '.') + "]   0 %"), std::string::npos) << texte;
    EXPECT_NE(texte.find("\r[" + std::string(20, '#') + std::string(20, '.') + "]  50 %"), std::string::npos);
    EXPECT_NE(texte.find("\r[" + std::string(40, '#') + "] 100 %"), std::string::npos);
    // Redrawn only when the percentage changes: once per simulated second here...
    size_t dessins = 0;
    for (size_t p = texte.find("%"); p != std::string::npos; p = texte.find("%", p + 1))
        ++dessins;
    EXPECT_EQ(dessins, 61u);
    // ...and the line is blank again at the end.
    EXPECT_EQ(texte.substr(texte.size() - 50), effacement);
    ::close(maitre);
    ::close(esclave);
}

// Two bars at once, of 60 and 80 units, advanced in turn one unit at a time: a unit is more
// than one percent of either, so each redraws at every unit and their drawings alternate, each
// one's as it draws alone.
TEST(Progression, DeuxBarresALaFoisGardentChacuneSonCompte)
{
    int maitre, esclave;
    ASSERT_EQ(::openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    const auto seule = [](double total) {
        return [total] {
            Progression barre;
            demarreProgression(&barre, total);
            for (int s = 0; s <= 60; ++s)
                avanceProgression(&barre, s);
            termineProgression(&barre);
        };
    };
    const std::vector<std::string> premiere = dessins(sortieSur(esclave, maitre, seule(60.0), effacement));
    const std::vector<std::string> seconde = dessins(sortieSur(esclave, maitre, seule(80.0), effacement));
    const std::string ensemble = sortieSur(
        esclave, maitre,
        [] {
            Progression barres[2];
            demarreProgression(&barres[0], 60.0);
            demarreProgression(&barres[1], 80.0);
            for (int s = 0; s <= 60; ++s)
            {
                avanceProgression(&barres[0], s);
                avanceProgression(&barres[1], s);
            }
            termineProgression(&barres[0]);
            termineProgression(&barres[1]);
        },
        effacement + effacement);
    ASSERT_EQ(premiere.size(), 62u);
    ASSERT_EQ(seconde.size(), 62u);
    std::string attendu;
    for (std::size_t k = 0; k < premiere.size(); ++k)
        attendu += premiere[k] + seconde[k];
    EXPECT_EQ(ensemble, attendu);
    ::close(maitre);
    ::close(esclave);
}
