#pragma once

// Absolute zero test shared by the linear solvers.
// Returns 1 when |valeur| < 10^-exposant (strictly), 0 otherwise; a NaN is never zero.
int doubleNul(double valeur, double exposant);
