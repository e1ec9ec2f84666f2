#pragma once

// What fil's readout, plots and CSV rows show of a chain's energy: the eight programs' energies
// for the unit chain, bit for bit as before, and for a real pendulum the lab-frame energy with its
// balance, D (taken by friction and drag) and W (the drive's work), whose sum E + D - W holds.

#include "Chaine.h"

// A chain of these parameters is a real pendulum: masses, lengths, friction, drag or a drive.
bool estReelle(const ParametresChaine* parametres);

// It has an energy balance to show: friction, drag or a drive.
bool avecBilan(const ParametresChaine* parametres);

// The chain's energies: calculeEnergies for the unit chain, energiesChaine for a real one.
Energies energiesFil(const Chaine* chaine, const ParametresChaine* parametres);

// The scale of the energy's changes: the potential energy the chain gives up from horizontal to
// hanging at rest, g sum_j l_j (m_j + ... + m_(N-1)); g N (N + 1) / 2 for the unit chain, as the
// eight programs' readout had it.
double echelleEnergieFil(const ParametresChaine* parametres);

// The energy of a real pendulum's starting state (at its starting time, which places the pivot),
// the reference of its relative change: the chain is set up once here to compute it (0 when it
// cannot be).
double energieDepartFil(const ParametresChaine* parametres);
