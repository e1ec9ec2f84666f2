#include "Progression.h"

#include <fcntl.h> // fcntl
#include <gtest/gtest.h>
#include <pty.h>    // openpty
#include <string>   // std::string
#include <unistd.h> // dup, dup2, pipe, read

namespace
{
// What the bar writes on the standard error stream when that stream is `descripteur`, read back
// from `lecture`.
std::string barreSur(int descripteur, int lecture)
{
    std::fflush(stderr);
    const int ancien = ::dup(STDERR_FILENO);
    ::dup2(descripteur, STDERR_FILENO);
    demarreProgression(60.0);
    for (int s = 0; s <= 60; ++s)
    {
        avanceProgression(s);
        avanceProgression(s + 0.001);
    }
    termineProgression();
    std::fflush(stderr);
    ::dup2(ancien, STDERR_FILENO);
    ::close(ancien);
    ::fcntl(lecture, F_SETFL, O_NONBLOCK);
    std::string texte;
    char morceau[4096];
    ssize_t n;
    while ((n = ::read(lecture, morceau, sizeof morceau)) > 0)
        texte.append(morceau, static_cast<size_t>(n));
    return texte;
}
} // namespace

TEST(Progression, RienQuandLeFluxNEstPasUnTerminal)
{
    int tuyau[2];
    ASSERT_EQ(::pipe(tuyau), 0);
    EXPECT_EQ(barreSur(tuyau[1], tuyau[0]), "");
    ::close(tuyau[0]);
    ::close(tuyau[1]);
}

TEST(Progression, UneBarreSurUnTerminal)
{
    int maitre, esclave;
    ASSERT_EQ(::openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    const std::string texte = barreSur(esclave, maitre);
    EXPECT_NE(texte.find("\r[" + std::string(40, '.') + "]   0 %"), std::string::npos) << texte;
    EXPECT_NE(texte.find("\r[" + std::string(20, '#') + std::string(20, '.') + "]  50 %"), std::string::npos);
    EXPECT_NE(texte.find("\r[" + std::string(40, '#') + "] 100 %"), std::string::npos);
    // Redrawn only when the percentage changes: once per simulated second here...
    size_t dessins = 0;
    for (size_t p = texte.find("%"); p != std::string::npos; p = texte.find("%", p + 1))
        ++dessins;
    EXPECT_EQ(dessins, 61u);
    // ...and the line is blank again at the end.
    EXPECT_EQ(texte.substr(texte.size() - 50), "\r" + std::string(48, ' ') + "\r");
    ::close(maitre);
    ::close(esclave);
}
