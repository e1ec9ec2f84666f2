// Reads doubles (8 bytes each, the machine's order) on standard input and writes, for each, fil's
// sine and cosine of it; with "atan2", reads pairs (y, x) and writes fil's atan2(y, x). For the
// accuracy test against high precision (precision.py).

#include "ArithmetiqueFil.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    const bool atan2 = argc > 1 && std::strcmp(argv[1], "atan2") == 0;
    double entree[2];
    const std::size_t parLecture = atan2 ? 2 : 1;
    while (std::fread(entree, sizeof(double), parLecture, stdin) == parLecture)
    {
        if (atan2)
        {
            const double a = arcTangente2Fil(entree[0], entree[1]);
            std::fwrite(&a, sizeof a, 1, stdout);
        }
        else
        {
            const SinusCosinus r = sinusCosinusFil(entree[0]);
            const double sortie[2] = {r.sinus, r.cosinus};
            std::fwrite(sortie, sizeof(double), 2, stdout);
        }
    }
    return 0;
}
