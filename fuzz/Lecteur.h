#pragma once

// Turns the fuzzer's bytes into the arguments of a call. Reading past the end yields zeros, so
// every input, however short, is a complete case and the targets never reject one.

#include <cfloat>  // DBL_MAX, DBL_MIN, DBL_TRUE_MIN
#include <cmath>   // std::nan, HUGE_VAL
#include <cstddef> // std::size_t
#include <cstdint> // std::uint8_t, std::uint64_t
#include <cstring> // std::memcpy

class Lecteur
{
  public:
    Lecteur(const std::uint8_t* octets, std::size_t taille) : debut(octets), reste(taille)
    {
    }

    std::uint8_t octet()
    {
        if (reste == 0)
            return 0;
        --reste;
        return *debut++;
    }

    // An int in [min, max], from one or four bytes depending on the width of the range.
    int entier(int min, int max)
    {
        const std::uint64_t largeur = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
        std::uint64_t brut = 0;
        const int nbOctets = largeur <= 256 ? 1 : 4;
        for (int i = 0; i < nbOctets; ++i)
            brut = brut << 8 | octet();
        return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(brut % largeur));
    }

    // Any double. One byte chooses among the awkward values (NaN, infinities, subnormals, the
    // extremes, zeros of both signs), small integers, which make singular systems likely, and the
    // raw 64 bits of the next eight bytes.
    double reel()
    {
        static const double remarquables[] = {
            0.0,      -0.0,    1.0,          -1.0,          HUGE_VAL, -HUGE_VAL, std::nan(""), DBL_MAX,
            -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1e-4,     9.9e-5,    1e300,        1e-300};
        const std::uint8_t choix = octet();
        constexpr int nbRemarquables = sizeof(remarquables) / sizeof(remarquables[0]);
        if (choix < 64)
            return remarquables[choix % nbRemarquables];
        if (choix < 128)
            return static_cast<double>(static_cast<int>(choix % 9) - 4);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | octet();
        double valeur;
        std::memcpy(&valeur, &bits, sizeof valeur);
        return valeur;
    }

    bool vide() const
    {
        return reste == 0;
    }

  private:
    const std::uint8_t* debut; // next unread byte
    std::size_t reste;         // bytes not read yet
};
