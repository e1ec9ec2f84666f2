#pragma once

// fil's --start FILE[@SECONDS]: a chain's start read from a file, for starts that do not fit on a
// command line (an argument holds at most 128 KiB, some 6000 angles) and to continue a run.
//
// Two kinds of file:
//   - a run written by fil --csv (one chain): its last row, or with @SECONDS the row whose time
//     is SECONDS within half a step. Its first line gives the run's masses, integrator,
//     accelerations, step, threshold and gravity; its row the angles (rad, from the horizontal)
//     and angular velocities, and, when written with --resumable yes, the integrator's memory
//     (omega_prev_i for four-stage; x_i, y_i, vx_i, vy_i, tension_i for rattle and rattle4).
//   - a plain list of numbers separated by spaces, commas or line ends: N angles, or N angles
//     then N angular velocities, in the units and ranges of --angles and --velocities (degrees
//     from the downward vertical, degrees per second), N being --masses, or the count of numbers
//     without it.

#include <string> // the reason of a refusal
#include <sys/types.h> // dev_t, ino_t
#include <vector>

struct DepartFichier
{
    bool csv;                    // a run of fil --csv (else a plain list)
    int masses;                  // N
    std::vector<double> angles;   // N rad, from the horizontal, counter-clockwise
    std::vector<double> vitesses; // N rad/s (all 0 when a list gives angles only)
    // A CSV's first line: its run's parameters as written ("" or 0 when absent).
    std::string integrateur;
    double pas;     // s
    double temps;   // s: the row's time (0 for a list)
    std::vector<double> memoire; // the row's memory columns in their order, empty without them
    // A run with an energy balance (the columns dissipated and drive_work): its row's D and W.
    bool bilan = false;
    double dissipee = 0.0; // J
    double travail = 0.0;  // J
    // The first line's settings, key and value as written ("step_s", "0.001"), in their order:
    // integrator, accelerations, step_s, threshold_rad_s, gravity_s-2, and a real pendulum's
    // lengths_m, mass_values_kg, joint_friction_N_m_s, air_drag_kg_s, drive_x_m, drive_y_m,
    // drive_omega_rad_s and drive_phase_deg when its run has them.
    std::vector<std::pair<std::string, std::string>> reglages;
    // The file read, which a run's output must not be.
    dev_t appareil;
    ino_t noeud;
};

// Reads the start that `argument` names (FILE or FILE@SECONDS; a FILE whose name holds an '@'
// is read whole when what follows it is not a number). `masses` is --masses when given, else 0.
// On a refusal returns false with the reason, a phrase such as "no row at t = 2 s", in `raison`.
// Only a regular file is read (not a FIFO or a device), NUL bytes refused; a CSV's lines may be
// 32 MiB long each, a plain list 64 MiB in all (--help says so). A CSV's chosen row must end with
// its line end: one cut short is refused. Numbers follow the command line's rule (--help).
bool litDepartFichier(const char* argument, int masses, DepartFichier* depart, std::string* raison);
