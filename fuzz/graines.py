#!/usr/bin/python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

Each seed is a small, readable case encoded the way fuzz/Lecteur.h decodes it: the fuzzer
starts from these and mutates them. Run it again after changing the decoding or a target's
layout; the files it writes are committed.
"""
import math
import os
import struct

SPECIAUX = [0.0, -0.0, 1.0, -1.0, math.inf, -math.inf, math.nan, 'DBL_MAX', '-DBL_MAX', 'DBL_MIN',
            'DBL_TRUE_MIN', '-DBL_TRUE_MIN', 1e-4, 9.9e-5, 1e300, 1e-300]


def octet(v):
    return bytes([v & 0xFF])


def entier(v, mini, maxi):
    """The bytes that Lecteur::entier(mini, maxi) turns into v."""
    largeur = maxi - mini + 1
    brut = v - mini
    assert 0 <= brut < largeur
    if largeur <= 256:
        return octet(brut)
    return struct.pack('>I', brut)


def reel(v):
    """The bytes that Lecteur::reel() turns into v: a small integer, a special value or raw bits."""
    if isinstance(v, str):
        return octet(SPECIAUX.index(v))
    if isinstance(v, float) and math.isnan(v):
        return octet(6)
    if isinstance(v, float) and math.isinf(v):
        return octet(4 if v > 0 else 5)
    if float(v).is_integer() and -4 <= v <= 4 and not (v == 0 and math.copysign(1, v) < 0):
        return octet(64 + (int(v) + 4 - 64 % 9) % 9)
    return octet(128) + struct.pack('>d', float(v))


def ecris(cible, nom, contenu):
    dossier = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', cible)
    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, nom), 'wb') as f:
        f.write(contenu)


def systeme(lignes, tolerance_depart=False):
    n = len(lignes)
    octets = octet(0 if tolerance_depart else 1) + entier(n, 1, 20)
    for ligne in lignes:
        for v in ligne:
            octets += reel(v)
    return octets


def graines_resoudSys():
    ecris('cible_resoudSys', 'un', systeme([[2, 3]]))
    ecris('cible_resoudSys', 'pivot_nul_echange', systeme([[0, 1, 2], [1, 0, 3]]))
    ecris('cible_resoudSys', 'singulier', systeme([[1, 2, 3], [2, 4, 6]]))
    ecris('cible_resoudSys', 'premiere_colonne_nulle', systeme([[0, 1, 1], [0, 2, 2]]))
    ecris('cible_resoudSys', 'pivot_juste_au_dessus', systeme([[2e-4, 1, 1], [1e6, 1, 2]]))
    ecris('cible_resoudSys', 'non_finis', systeme([[math.nan, 1, 1], [math.inf, 'DBL_TRUE_MIN', 2]]))
    # The mass matrix of the programs' chain at rest: N - max(i, j), right-hand side -g (N - i).
    for n in (10, 20):
        lignes = [[n - max(i, j) for j in range(n)] + [-98.1 * (n - i)] for i in range(n)]
        ecris('cible_resoudSys', f'chaine_au_repos_{n}', systeme(lignes))


def graines_echangeLignes():
    def cas(nl, nc, l1, l2, dep, fin, valeurs):
        octets = entier(nl, -2, 22) + entier(nc, -2, 23) + entier(l1, -3, 25) + entier(l2, -3, 25)
        octets += entier(dep, -3, 26) + entier(fin, -3, 26)
        return octets + b''.join(reel(v) for v in valeurs)

    ecris('cible_echangeLignes', 'solveur', cas(3, 4, 0, 2, 0, 4, range(-4, 4)))
    ecris('cible_echangeLignes', 'fin_hors', cas(3, 4, 0, 1, 1, 5, range(-4, 4)))
    ecris('cible_echangeLignes', 'depart_hors', cas(2, 3, 0, 1, 3, 3, range(6)))
    ecris('cible_echangeLignes', 'indice_negatif', cas(2, 3, -1, 1, 0, 3, range(6)))
    ecris('cible_echangeLignes', 'meme_ligne', cas(20, 21, 5, 5, 0, 21, [1.5]))


def graines_triDiag():
    def cas(lignes, profils, tolerance=1, irresoluble=0):
        octets = octet(tolerance) + octet(irresoluble) + entier(len(lignes), -2, 48)
        for ligne, profil in zip(lignes, profils):
            octets += b''.join(reel(v) for v in ligne) + octet(profil + 1)
        return octets

    trois = [(0, 2, 1, 3), (1, 2, 1, 4), (1, 2, 0, 3)]
    ecris('cible_resoudSysTriDiag', 'trois_lignes', cas(trois, [1, 2, 3]))
    ecris('cible_resoudSysTriDiag', 'pivot_nul', cas([(0, 0, 1, 1), (1, 2, 1, 4), (1, 2, 0, 3)], [1, 2, 3]))
    ecris('cible_resoudSysTriDiag', 'profils_melanges', cas(trois + trois, [1, 3, 2, 0, -1, 4]))
    ecris('cible_resoudSysTriDiag', 'taille_nulle', octet(1) + octet(0) + entier(0, -2, 48))
    ecris('cible_resoudSysTriDiag', 'non_finis', cas([(math.nan, math.inf, 1, 1), ('DBL_MAX', 'DBL_MAX', 'DBL_MAX', 1),
                                                      ('DBL_MAX', -1, 2, 3)], [1, 2, 3], irresoluble=1))


def graines_ligne32():
    def cas(l, h, pad, couleur, segments, profondeur=None):
        octets = entier(l, 1, 64) + entier(h, 1, 64) + octet(1) + entier(pad, 0, 67)
        octets += octet(0) + entier(profondeur // 8, 1, 3) if profondeur else octet(1)
        octets += entier(couleur - (1 << 32) if couleur >= 1 << 31 else couleur, -(1 << 31), (1 << 31) - 1)
        octets += entier(len(segments), 1, 8)
        for segment in segments:
            for v, etendue in zip(segment, (l, h, l, h)):
                octets += octet(0) + entier(v, 0, etendue - 1)
        return octets

    exemples = [(0, 0, 4, 2), (0, 2, 4, 0), (0, 0, 2, 1), (2, 0, 0, 1), (0, 0, 2, 4), (0, 4, 2, 0), (3, 7, 9, 7),
                (5, 5, 5, 5)]
    ecris('cible_ligne32', 'exemples', cas(10, 10, 0, 0x00FF0000, exemples))
    ecris('cible_ligne32', 'pas_multiple_de_4', cas(7, 9, 5, 0, [(0, 0, 6, 8), (6, 0, 0, 8)]))
    ecris('cible_ligne32', 'surface_24_bits', cas(8, 8, 4, 0xFFFFFFFF, [(0, 0, 7, 7)], profondeur=24))
    # An endpoint just outside the surface, then one at the far end of the ints.
    bords = entier(16, 1, 64) + entier(16, 1, 64) + octet(1) + entier(0, 0, 67) + octet(1)
    bords += entier(1, -(1 << 31), (1 << 31) - 1) + entier(2, 1, 8)
    bords += octet(5) + entier(-1, -3, 19) + octet(0) + entier(3, 0, 15) + octet(0) + entier(8, 0, 15)
    bords += octet(5) + entier(16, -3, 19)
    bords += octet(7) + entier(-(1 << 31), -(1 << 31), (1 << 31) - 1) + octet(0) + entier(0, 0, 15)
    bords += octet(0) + entier(15, 0, 15) + octet(7) + entier((1 << 31) - 1, -(1 << 31), (1 << 31) - 1)
    ecris('cible_ligne32', 'hors_surface', bords)


def graines_afficheFilAngles():
    def cas(angles, rouge=False):
        return entier(len(angles), 1, 20) + octet(1 if rouge else 0) + b''.join(reel(a) for a in angles)

    ecris('cible_afficheFilAngles', 'repos_10', cas([0] * 10))
    ecris('cible_afficheFilAngles', 'vertical_20', cas([-math.pi / 2] * 20, rouge=True))
    ecris('cible_afficheFilAngles', 'un', cas([1]))
    ecris('cible_afficheFilAngles', 'non_finis', cas([0.5, math.nan, math.inf, -math.inf, 1e300, 'DBL_TRUE_MIN']))


def graines_integrateurs():
    # First byte: the program (0-3 four-stage with 10, 20, 2, 1 masses; 4-7 Euler with 10, 20, 1, 2).
    tailles = [10, 20, 2, 1, 10, 20, 1, 2]

    def cas(programme, anciennes, positions, vitesses, pas):
        n = tailles[programme]
        octets = octet(programme)
        if programme < 4:
            octets += b''.join(reel(v) for v in anciennes(n))
        for i in range(n):
            octets += reel(positions(i)) + reel(vitesses(i))
        return octets + entier(pas, 1, 200)

    for p in range(8):
        ecris('cible_integrateurs', f'repos_{p}', cas(p, lambda n: [0] * n, lambda i: 0, lambda i: 0, 200))
    ecris('cible_integrateurs', 'emballement_rk4', cas(2, lambda n: [0] * n, lambda i: 1, lambda i: 60.0, 50))
    ecris('cible_integrateurs', 'emballement_euler', cas(7, lambda n: [0] * n, lambda i: 1, lambda i: 62.8, 50))
    ecris('cible_integrateurs', 'non_finis_rk4', cas(0, lambda n: [math.nan] * n, lambda i: [math.nan, math.inf,
                                                     1e300][i % 3], lambda i: 'DBL_TRUE_MIN', 20))
    ecris('cible_integrateurs', 'non_finis_euler', cas(5, lambda n: [], lambda i: [math.inf, -0.0, 1e-300][i % 3],
                                                       lambda i: math.nan, 20))


if __name__ == '__main__':
    graines_resoudSys()
    graines_echangeLignes()
    graines_triDiag()
    graines_ligne32()
    graines_afficheFilAngles()
    graines_integrateurs()
