# Types of fil_pendulaire. The keywords are the programs' options (fil --help, fil_carte --help):
# the usual ones are named here, and any other option of the programs is taken as well (a real
# pendulum's lengths=, mass_values=, joint_friction=, air_drag=, drive_x=, drive_y=, drive_omega=,
# drive_phase=, ...).
from typing import Sequence, Union

import numpy as np
import numpy.typing as npt

Valeur = Union[int, float, str, Sequence[Union[int, float, str]], npt.NDArray[np.float64]]
Tableau = npt.NDArray[np.float64]

__version__: str
integrators: list[str]
fil_options: dict[str, tuple[str, str, str, str, str]]
map_options: dict[str, tuple[str, str, str, str, str]]

class Chain:
    def __init__(
        self,
        *,
        masses: int = ...,
        integrator: str = ...,
        accelerations: str = ...,
        step: float = ...,
        threshold: float = ...,
        gravity: float = ...,
        angles: Valeur = ...,
        velocities: Valeur = ...,
        start: str = ...,
        **options: Valeur,
    ) -> None: ...
    def step(self, n: int = 1) -> int: ...
    def reset(self) -> None: ...
    @property
    def angles(self) -> Tableau: ...
    @property
    def velocities(self) -> Tableau: ...
    @property
    def kinetic_energy(self) -> float: ...
    @property
    def potential_energy(self) -> float: ...
    @property
    def total_energy(self) -> float: ...
    @property
    def dissipated(self) -> float: ...
    @property
    def drive_work(self) -> float: ...
    @property
    def pivot(self) -> tuple[float, float]: ...
    @property
    def lengths(self) -> Tableau: ...
    @property
    def mass_values(self) -> Tableau: ...
    @property
    def time(self) -> float: ...
    @property
    def steps(self) -> int: ...
    @property
    def status(self) -> str: ...
    @property
    def masses(self) -> int: ...
    @property
    def integrator(self) -> str: ...
    @property
    def time_step(self) -> float: ...
    @property
    def threshold(self) -> float: ...
    @property
    def gravity(self) -> float: ...

class Run:
    @property
    def time(self) -> Tableau: ...
    @property
    def angles(self) -> Tableau: ...
    @property
    def velocities(self) -> Tableau: ...
    @property
    def kinetic(self) -> Tableau: ...
    @property
    def potential(self) -> Tableau: ...
    @property
    def total(self) -> Tableau: ...
    @property
    def relative_change(self) -> Tableau: ...
    @property
    def dissipated(self) -> Tableau: ...
    @property
    def drive_work(self) -> Tableau: ...
    @property
    def integrator(self) -> str: ...
    @property
    def status(self) -> str: ...

def run(
    *,
    duration: float = ...,
    every: int = ...,
    masses: int = ...,
    integrator: str = ...,
    accelerations: str = ...,
    step: float = ...,
    threshold: float = ...,
    gravity: float = ...,
    angles: Valeur = ...,
    velocities: Valeur = ...,
    start: str = ...,
    **options: Valeur,
) -> Run: ...
def compare(integrators: Sequence[str], **options: Valeur) -> list[Run]: ...
def spread(count: int, degrees: float, **options: Valeur) -> list[Run]: ...
def flip_map(
    *,
    size: Union[int, str, Sequence[int]] = ...,
    rods: Sequence[int] = ...,
    x_range: Sequence[float] = ...,
    y_range: Sequence[float] = ...,
    duration: float = ...,
    threads: int = ...,
    mode: str = ...,
    masses: int = ...,
    integrator: str = ...,
    **options: Valeur,
) -> Tableau: ...
