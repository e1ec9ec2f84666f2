// The reliability tests' process for a failing solve: fil, or one of the eight programs named by
// its row of the table, run through the very function that its own entry calls (lanceFil,
// lanceProgramme), its chain given a dense solver that hands every solve to the program's real
// one except the 40th, which fails as the solver does, message included. A failure cannot be
// reached from the keyboard (the chain's mass matrix is always invertible), yet the driver's
// failure dump must survive a standard error stream that is closed, full or a broken pipe.
//
//   echec_provoque fil [fil's arguments...]
//   echec_provoque <program>              (fil_rk4_10, fil_euler_2, ... as programmes.def names them)

#include "LanceFil.h"         // lanceFil
#include "Programmes.h"       // lanceProgramme, programmes, chaineDuProgramme
#include "UtilitesMatrices.h" // resoudSysSeuil, seuilAnnulation

#include <cstdio>  // std::fprintf
#include <cstring> // std::strcmp

namespace
{
constexpr long appelEnEchec = 40; // the tenth step of the four-stage programs, the fortieth of Euler's

Resolveur resolveurReel = nullptr; // the solver of the program that runs: every other solve goes there
long appels = 0;                   // solves asked for since the program started

int resoudSysEnEchec(int taille, double* matrice, double* inconnues)
{
    if (++appels != appelEnEchec)
        return resolveurReel(taille, matrice, inconnues);
    std::fprintf(stderr,
                 "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
                 "Attention, le systeme n'est plus utilisable.\n");
    return -1;
}

// fil's chains' own solve (they are given no solver): the library's at a chain's default tolerance.
int resoudCommeFil(int taille, double* matrice, double* inconnues)
{
    static const double seuil = seuilAnnulation(ParametresChaine{}.toleranceResolveur);
    return resoudSysSeuil(taille, matrice, inconnues, seuil);
}
} // namespace

int SDL_main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "fil") == 0)
    {
        resolveurReel = resoudCommeFil;
        return lanceFil(argc - 1, argv + 1, resoudSysEnEchec);
    }
    for (int rang = 0; argc == 2 && rang < nombreProgrammes; ++rang)
        if (std::strcmp(argv[1], programmes[rang].nom) == 0)
        {
            resolveurReel = chaineDuProgramme(programmes[rang]).resolveur;
            return lanceProgramme(rang, resoudSysEnEchec);
        }
    std::fprintf(stderr, "usage: %s fil [fil's arguments] | %s <program>\n", argv[0], argv[0]);
    return 2;
}
