"""fil's N-link pendulum from Python, with NumPy.

The chain of fil, the program: N point masses on rigid, massless rods, hinged at
a pivot, swinging under gravity; equal masses on rods of equal length at a fixed
pivot by default, or a real pendulum with masses, lengths, joint friction, air
drag and a driven pivot of its own (fil's options). Everything here is
made from fil's own options, by fil's own parser, and stepped by fil's own
library, so the numbers are fil's, bit for bit:

Chain(**options)
    one chain to step from Python: step(n), and its state as NumPy arrays
    (angles, velocities: views on the chain's own arrays), its energies and time.
run(**options)
    a whole run as fil --csv writes it, as arrays (a Run).
compare(integrators, **options), spread(count, degrees, **options)
    several chains side by side, as fil --compare and --spread run them: Runs.
flip_map(**options)
    fil_carte's flip-time map as a 2-D array, computed on every core.

The keywords are the programs' options, named with underscores for dashes
(masses=2 is --masses 2, x_range=[-90, 90] is --x-range -90,90), with their
defaults; a value the program refuses raises ValueError with the program's own
line. fil_options and map_options list them: keyword -> (option, value, role,
accepted, default). Angles given are in degrees from the downward vertical, as
fil's --angles; angles returned are the model's, in rad from the horizontal.
Energies are per unit mass and squared rod length, in s^-2, for the unit chain,
and in J in the lab frame for a real one; with friction, drag or a drive, D
(dissipated) and W (drive_work) count what these took and gave, and
E + D - W holds within the integrator's error.

    >>> import fil_pendulaire as fp
    >>> c = fp.Chain(masses=2, integrator="rk4")
    >>> c.step(1000)
    1000
    >>> r = fp.run(masses=2, integrator="rk4", duration=1)
    >>> bool((r.angles[-1] == c.angles).all())
    True
"""

from ._noyau import (
    Chain,
    Run,
    __version__,
    compare,
    fil_options,
    flip_map,
    integrators,
    map_options,
    run,
    spread,
)

# The package's names are its own: help() and the error messages say fil_pendulaire.Chain.
for _nom in ("Chain", "Run", "run", "compare", "spread", "flip_map"):
    globals()[_nom].__module__ = __name__
del _nom

__all__ = [
    "Chain",
    "Run",
    "run",
    "compare",
    "spread",
    "flip_map",
    "integrators",
    "fil_options",
    "map_options",
    "__version__",
]
