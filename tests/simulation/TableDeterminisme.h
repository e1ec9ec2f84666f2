#pragma once

// What each of the eight programs writes when the solve of the step after the 1 000th fails, from
// the horizontal start: the solver's messages and the state's dump, word for word. Their digests
// are not pinned: the programs compute on the C library's cos and sin, whose last bits vary from
// one machine to the next; ReferenceProgrammes.h computes what they must be on the machine at
// hand.

namespace determinisme
{
struct Ligne
{
    const char* programme;
    const char* releve; // stderr of a failed step 1001 and the dump that follows
};

// Measured once from the programs as they were before their simulation became a library.
constexpr Ligne lignes[] = {
    {"fil_rk4_10",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Fonction approxRK4: image 1001, le 1er systeme n'est pas resolu.\n"
     "   Positions:   -2.604500e+00   -3.473215e+00   -3.590607e+00   -3.402015e+00   -3.155932e+00   -2.986045e+00   -2.861416e+00   -2.736507e+00   -2.603787e+00   -2.395721e+00\n"
     "   Vitesses:   6.307023e+00   3.661342e+00   -6.667924e-01   -1.667566e+00   -2.046986e+00   -1.613808e+00   -1.152869e+00   -8.185298e-01   -6.579221e-01   -1.366950e-01\n"
    },
    {"fil_rk4_20",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Fonction approxRK4: image 1001, le 1er systeme n'est pas resolu.\n"
     "   Positions:   -2.434047e+00   -2.463638e+00   -2.485750e+00   -2.539573e+00   -2.563069e+00   -2.614204e+00   -2.666382e+00   -2.702531e+00   -2.775906e+00   -2.824205e+00   -2.827366e+00   -2.865075e+00   -2.864704e+00   -2.748399e+00   -2.637250e+00   -2.615762e+00   -2.610273e+00   -2.588594e+00   -2.572540e+00   -2.564133e+00\n"
     "   Vitesses:   -4.616284e+00   -3.534985e+00   -5.435257e+00   -4.286434e+00   -4.020858e+00   -5.117474e+00   -3.672468e+00   -4.069707e+00   -4.677471e+00   -1.582782e+00   -1.322295e+00   -1.867984e+00   2.388951e+00   4.820261e+00   2.091844e+00   4.396721e-01   1.224099e+00   1.445740e+00   1.231217e+00   1.194907e+00\n"
    },
    {"fil_rk4_2",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Fonction approxRK4: image 1001, le 1er systeme n'est pas resolu.\n"
     "   Positions:   1.486756e-01   -5.559327e-01\n"
     "   Vitesses:   -3.700886e+00   -2.277115e+00\n"
    },
    {"fil_rk4_1",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Fonction approxRK4: image 1001, le 1er systeme n'est pas resolu.\n"
     "   Positions:   -2.410858e+00\n"
     "   Vitesses:   -1.144329e+01\n"
    },
    {"fil_euler_10",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Systeme des accelerations non resolu a l'image 1001:\n"
     "Positions:   -2.542043e+00   -3.859266e+00   -3.719459e+00   -3.191536e+00   -2.997231e+00   -2.996893e+00   -2.864325e+00   -2.714197e+00   -2.554166e+00   -2.372793e+00\n"
     "Vitesses:   7.618629e+00   -1.217206e-01   1.224319e+00   -1.384308e+00   -1.079833e+00   -1.725427e+00   -1.111781e+00   -6.451740e-01   -5.798250e-01   -6.787052e-02\n"
    },
    {"fil_euler_20",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Systeme des accelerations non resolu a l'image 1001:\n"
     "Positions:   -2.539288e+00   -2.490589e+00   -2.006162e+00   -3.028555e+00   -2.502597e+00   -2.692833e+00   -2.144591e+00   -3.084606e+00   -2.859946e+00   -2.515346e+00   -2.972911e+00   -2.707974e+00   -2.929112e+00   -3.246902e+00   -2.519311e+00   -2.425175e+00   -2.730063e+00   -2.555263e+00   -2.661193e+00   -2.191968e+00\n"
     "Vitesses:   1.118407e+01   -3.411294e+01   1.690182e+01   -1.525634e-01   -3.853882e+01   4.222500e+01   -2.061395e+01   -3.789777e+01   4.129770e+01   -1.747025e+01   -1.396082e+01   5.654328e+00   -4.852924e+00   5.058573e+00   1.768289e+01   -3.697667e+00   -1.036904e+00   2.669773e+00   -1.645261e+00   3.624983e+00\n"
    },
    {"fil_euler_1",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Systeme des accelerations non resolu a l'image 1001:\n"
     "Positions:   -2.357585e+00\n"
     "Vitesses:   -1.232337e+01\n"
    },
    {"fil_euler_2",
     "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
     "Attention, le systeme n'est plus utilisable.\n"
     "Systeme des accelerations non resolu a l'image 1001:\n"
     "Positions:   2.269068e-01   -5.116302e-01\n"
     "Vitesses:   -2.856095e+00   -2.866886e+00\n"
    },
};
} // namespace determinisme
