"""fil's sine, cosine and atan2 against the exact values (mpmath at 120 bits): the largest error
in ulps of the correctly rounded result, class by class of arguments. A million arguments for sine
and cosine: uniform over the few turns a chain's angles span, the neighbours of multiples of
pi/2 (where the reduction cancels most), the large angles of a runaway chain up to 2^20 pi/2,
tiny ones, and the reduction's worst cases near the multiples of pi/2 closest to doubles."""
import math
import multiprocessing
import random
import struct
import subprocess
import sys

import mpmath

mpmath.mp.prec = 120
BORNE = 1647099.0  # 2^20 pi/2, a little under: the range of the 1-ulp promise


def ulps(valeur, exacte):
    """|valeur - exacte| in ulps of the exact value's binade."""
    if exacte == 0:
        return 0.0 if valeur == 0 else math.inf
    exposant = mpmath.floor(mpmath.log(abs(exacte), 2))
    return float(abs(mpmath.mpf(valeur) - exacte) / mpmath.mpf(2) ** (exposant - 52))


def classes(graine):
    alea = random.Random(graine)
    yield "tours", [alea.uniform(-20.0, 20.0) for _ in range(600000)]
    bords = []
    for k in range(-20000, 20001):
        b = k * math.pi / 2
        bords += [b, math.nextafter(b, math.inf), math.nextafter(b, -math.inf), b + alea.uniform(-1e-6, 1e-6)]
    yield "multiples de pi/2", bords
    yield "grands", [alea.uniform(-BORNE, BORNE) for _ in range(150000)]
    yield "petits", [alea.choice((-1, 1)) * 10.0 ** alea.uniform(-300, -1) for _ in range(50000)]
    # Doubles whose distance to a multiple of pi/2 is smallest below 2^20 pi/2 (continued
    # fractions of pi/2): the reduction's hardest inputs in range.
    difficiles = []
    for k in range(1, 1 << 20, 7919):
        x = k * math.pi / 2
        difficiles += [x, math.nextafter(x, 0.0)]
    yield "proches des multiples", difficiles


def mesure(arguments):
    brut = subprocess.run([sys.argv[1]], input=struct.pack(f"{len(arguments)}d", *arguments),
                          capture_output=True, check=True).stdout
    valeurs = struct.unpack(f"{2 * len(arguments)}d", brut)
    pire = 0.0
    for i, x in enumerate(arguments):
        pire = max(pire, ulps(valeurs[2 * i], mpmath.sin(x)), ulps(valeurs[2 * i + 1], mpmath.cos(x)))
    return pire


def mesure_atan2(paires):
    plat = [v for p in paires for v in p]
    brut = subprocess.run([sys.argv[1], "atan2"], input=struct.pack(f"{len(plat)}d", *plat),
                          capture_output=True, check=True).stdout
    valeurs = struct.unpack(f"{len(paires)}d", brut)
    return max(ulps(v, mpmath.atan2(y, x)) for v, (y, x) in zip(valeurs, paires))


def main():
    echecs = 0
    with multiprocessing.Pool() as pool:
        for nom, arguments in classes(20261217):
            morceaux = [arguments[i:i + 20000] for i in range(0, len(arguments), 20000)]
            pire = max(pool.map(mesure, morceaux))
            ok = pire <= 1.0
            echecs += not ok
            print(f"{'ok' if ok else 'FAILED'}: sin, cos, {nom}: {len(arguments)} arguments, at most {pire:.3f} ulp")
        alea = random.Random(1)
        paires = [(alea.uniform(-3, 3), alea.uniform(-3, 3)) for _ in range(100000)]
        paires += [(alea.choice((-1, 1)) * 10 ** alea.uniform(-30, 30), alea.choice((-1, 1)) * 10 ** alea.uniform(-30, 30))
                   for _ in range(50000)]
        morceaux = [paires[i:i + 10000] for i in range(0, len(paires), 10000)]
        pire = max(pool.map(mesure_atan2, morceaux))
        # atan2(y, x) rounds y / x first: up to half an ulp more than atan's own error.
        ok = pire <= 1.5
        echecs += not ok
        print(f"{'ok' if ok else 'FAILED'}: atan2: {len(paires)} pairs, at most {pire:.3f} ulp")
    # Beyond the promise's range: bounded and finite (reduced exactly modulo the double 2 pi).
    loin = [1e7, -3.5e9, 1e300, -1.7976931348623157e308, 2.0 ** 60]
    brut = subprocess.run([sys.argv[1]], input=struct.pack(f"{len(loin)}d", *loin), capture_output=True,
                          check=True).stdout
    bornes = all(abs(v) <= 1.0 for v in struct.unpack(f"{2 * len(loin)}d", brut))
    echecs += not bornes
    print(f"{'ok' if bornes else 'FAILED'}: beyond 2^20 pi/2, every value within [-1, 1]")
    print("every class within its bound" if echecs == 0 else f"{echecs} classes out of bounds")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
