"""What the programs refuse, the module refuses: a ValueError whose text is the program's line,
for a table of refusals of fil's chain options, of its runs' options and of fil_carte's; fil's
warning as a RuntimeWarning with fil's line; a keyword that names no option is a TypeError."""

import subprocess

import pytest

import fil_pendulaire as fp
from conftest import FIL_CARTE, fil, option

CHAINES = [
    dict(masses=0),
    dict(masses=2.5),
    dict(integrator="leapfrog"),
    dict(masses=2, angles=[10, 20, 30]),
    dict(velocities="fast"),
    dict(step=0.1),
    dict(gravity=float("inf")),
    dict(accelerations="dense", masses=300),
    dict(start="/nonexistent/run.csv"),
]

RUNS = [
    dict(duration=-1),
    dict(every=0),
    dict(masses=2, threshold=0),
]


def ligne_de_fil(*arguments, **options):
    r = fil(*arguments, **options)
    assert r.returncode == 64
    return r.stderr.rstrip("\n")


@pytest.mark.parametrize("options", CHAINES, ids=str)
def test_chain_refuse_comme_fil(options):
    with pytest.raises(ValueError) as refus:
        fp.Chain(**options)
    assert str(refus.value) == ligne_de_fil(**options)


@pytest.mark.parametrize("options", CHAINES[:3] + RUNS, ids=str)
def test_run_refuse_comme_fil_csv(options):
    with pytest.raises(ValueError) as refus:
        fp.run(**options)
    assert str(refus.value) == ligne_de_fil("--csv=-", **options)


@pytest.mark.parametrize("appel, arguments", [
    (lambda: fp.compare(["rk4"]), ["--csv=-", "--compare=rk4"]),
    (lambda: fp.compare(["rk4", "euler"], integrator="rk4"), ["--csv=-", "--integrator=rk4", "--compare=rk4,euler"]),
    (lambda: fp.spread(101, 1.0), ["--csv=-", "--spread=101,1.0"]),
], ids=["une-seule", "avec-integrator", "trop"])
def test_compare_et_spread_refusent_comme_fil(appel, arguments):
    with pytest.raises(ValueError) as refus:
        appel()
    assert str(refus.value) == ligne_de_fil(*arguments)


@pytest.mark.parametrize("options", [
    dict(size=0),
    dict(size=[4, 4, 4]),
    dict(rods=[1, 1]),
    dict(x_range=[90, 10]),
    dict(masses=3, mode="vector"),
    dict(masses=0),
], ids=str)
def test_flip_map_refuse_comme_fil_carte(options):
    with pytest.raises(ValueError) as refus:
        fp.flip_map(**options)
    ligne = [FIL_CARTE] + [option(c, ("x" if c == "size" else ",").join(map(str, v)) if isinstance(v, list) else v)
                           for c, v in options.items()]
    r = subprocess.run(ligne, capture_output=True, text=True, check=False)
    assert r.returncode == 64
    assert str(refus.value) == r.stderr.rstrip("\n")


def test_l_avertissement_de_fil_est_un_runtimewarning():
    options = dict(masses=2, integrator="euler", step=0.02, duration=5)
    r = fil("--csv=-", **options)
    assert r.returncode in (0, 3)
    with pytest.warns(RuntimeWarning) as avertissements:
        fp.run(**options)
    assert [str(a.message) for a in avertissements] == [r.stderr.splitlines()[0]]


@pytest.mark.parametrize("appel", [
    lambda: fp.Chain(mass=2),
    lambda: fp.Chain(duration=2),
    lambda: fp.run(csv="x.csv"),
    lambda: fp.run(compare="rk4,euler"),
    lambda: fp.flip_map(npy="m.npy"),
    # fil's measures of chaos run beside its own runs: taken here, they would be ignored.
    lambda: fp.Chain(masses=2, lyapunov=1),
    lambda: fp.run(masses=2, section="1,0,both", section_csv="s.csv"),
], ids=["inconnu", "chain-duration", "run-csv", "run-compare", "map-npy", "chain-lyapunov", "run-section"])
def test_un_mot_cle_qui_n_est_pas_une_option_est_une_typeerror(appel):
    with pytest.raises(TypeError, match="unexpected keyword argument"):
        appel()
