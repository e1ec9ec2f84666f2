// Fuzz target: a series of steps of either integrator, in the configuration of any of the eight
// programs (the first byte chooses it), from any state: NaN, infinities, huge and tiny angles
// and velocities. A step whose system is not solved must leave the state as it was; results
// must be those the driver expects.

#include "Lecteur.h"

#include <cstdint> // std::uint8_t

void pas_rk4_10(Lecteur& lecteur);
void pas_rk4_20(Lecteur& lecteur);
void pas_rk4_2(Lecteur& lecteur);
void pas_rk4_1(Lecteur& lecteur);
void pas_euler_10(Lecteur& lecteur);
void pas_euler_20(Lecteur& lecteur);
void pas_euler_1(Lecteur& lecteur);
void pas_euler_2(Lecteur& lecteur);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    static void (*const programmes[])(Lecteur&) = {pas_rk4_10,   pas_rk4_20,   pas_rk4_2,   pas_rk4_1,
                                                   pas_euler_10, pas_euler_20, pas_euler_1, pas_euler_2};
    Lecteur lecteur(octets, taille);
    programmes[lecteur.octet() % 8](lecteur);
    return 0;
}
