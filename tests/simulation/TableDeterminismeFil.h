#pragma once

// What fil computes, pinned bit for bit: for each command line, a digest of the angles and
// angular velocities after 1 000 steps and after 5 000 steps (or after the step that ran away).
// fil's arithmetic is its own (ArithmetiqueFil.h): these digests are the same on every machine,
// whatever its processor or C library, and in the browser. Any change to the order of an
// operation, a constant, or the sine and cosine shows up here. The eight programs' own
// configurations come first, then chaotic starts of every integrator.

#include <ostream>

namespace determinismeFil
{
struct Ligne
{
    const char* nom;
    const char* options[14];          // fil's options, up to a null
    unsigned long long empreinte1000; // digest after step 1000
    long dernierPas;                  // 5000, or the step whose velocities passed the threshold
    unsigned long long empreinteFin;  // digest after dernierPas
};

constexpr Ligne lignes[] = {
    {"rk4_10", {"--masses", "10", "--integrator", "four-stage", "--threshold", "628.3185307179587"}, 1223036736711564697ull, 5000, 6635566566344916594ull},
    {"rk4_20", {"--masses", "20", "--integrator", "four-stage", "--threshold", "628.3185307179587"}, 9250378983539001842ull, 5000, 17978635967015545202ull},
    {"rk4_2", {"--masses", "2", "--integrator", "four-stage", "--threshold", "62.83185307179586"}, 15907079152580341930ull, 5000, 7953585445125521827ull},
    {"rk4_1", {"--masses", "1", "--integrator", "four-stage", "--threshold", "62.83185307179586"}, 6676767192939553124ull, 5000, 12608073944682904715ull},
    {"euler_10", {"--masses", "10", "--integrator", "euler", "--threshold", "628.3185307179587"}, 17267606791095588757ull, 5000, 15242028668075301833ull},
    {"euler_20", {"--masses", "20", "--integrator", "euler", "--threshold", "628.3185307179587"}, 953060468873638523ull, 2154, 8145832407579809594ull},
    {"euler_1", {"--masses", "1", "--integrator", "euler", "--threshold", "62.83185307179586"}, 11188771111220482703ull, 5000, 6554724890660074617ull},
    {"euler_2", {"--masses", "2", "--integrator", "euler", "--threshold", "62.83185307179586"}, 739717325134307571ull, 5000, 18004990103972115789ull},
    {"double_rk4", {"--masses", "2", "--integrator", "rk4", "--angles", "170,-120", "--velocities", "1,-3"}, 10532600688389589055ull, 5000, 5763481836271624549ull},
    {"double_rattle", {"--masses", "2", "--integrator", "rattle", "--angles", "170,-120"}, 7869113566294180516ull, 5000, 1538540374615643241ull},
    {"triple_rattle4", {"--masses", "3", "--integrator", "rattle4", "--angles", "120,-60,175"}, 8541283594836553444ull, 5000, 1271141028925272298ull},
    {"triple_quatre", {"--masses", "3", "--integrator", "four-stage", "--angles", "120,-60,175", "--velocities", "3,0,-5"}, 8465323849724261047ull, 5000, 2985725328766179849ull},
    {"vingt_lineaire", {"--masses", "20", "--integrator", "rk4", "--accelerations", "linear", "--angles", "90"}, 13078372068046880538ull, 5000, 6486060186478872975ull},
    {"vingt_rattle", {"--masses", "20", "--integrator", "rattle", "--angles", "90", "--velocities", "2"}, 15646833212928955305ull, 5000, 4524590366055777044ull},
};

// A row in gtest's messages: its name.
inline void PrintTo(const Ligne& ligne, std::ostream* flux)
{
    *flux << ligne.nom;
}
} // namespace determinismeFil
