#!/usr/bin/env bash
# Checks of the Debian packages, one per command; CTest runs each as a test. <dossier> holds the
# packages (fil-pendulaire, the model's libfil-pendulaire1 and libfil-pendulaire-dev, and
# fil-pendulaire-mpi where fil_carte_mpi is built) and, once built, their files unpacked under
# <dossier>/racine as dpkg would install them together.
#
#   verifie_paquet.sh construit <CPackConfig.cmake> <dossier>   builds the package, unpacks it
#   verifie_paquet.sh lintian <dossier> [durci]                  no error, no warning (durci: and no
#                                                                hardening tag, of any level)
#   verifie_paquet.sh contenu <dossier> <changelog> <expected list>...
#                                                                files, modes, links, control
#   verifie_paquet.sh mpi <dossier> <changelog>                  fil-pendulaire-mpi's control
#   verifie_paquet.sh python <dossier> <changelog> <python3>     python3-fil-pendulaire's control, and
#                                                                its module imported and run
#   verifie_paquet.sh bibliotheque <dossier> <changelog> <symbols>
#                                                                the library's packages' controls,
#                                                                its soname and exported symbols
#   verifie_paquet.sh bureau <dossier>                           the menu entries
#   verifie_paquet.sh manuels <dossier>                          the manual pages
#   verifie_paquet.sh documentation <dossier>                    the installed README's links
set -euo pipefail

echoue() {
  echo "verifie_paquet.sh: $*" >&2
  exit 1
}

# The one package of that name (fil-pendulaire by default) in the folder.
paquet() {
  local paquets=("$1"/"${2:-fil-pendulaire}"_*.deb)
  [ ${#paquets[@]} -eq 1 ] && [ -f "${paquets[0]}" ] || echoue "not exactly one package ${2:-fil-pendulaire} in $1"
  echo "${paquets[0]}"
}

construit() {
  local configuration=$1 dossier=$2 paquet_
  rm -rf "$dossier"
  cpack --config "$configuration" -B "$dossier"
  for paquet_ in "$dossier"/*.deb; do
    dpkg-deb -x "$paquet_" "$dossier/racine"
  done
}

# Accepted tags, all of them informational (lintian's "I:"), shown but never failing:
#   binary-has-unneeded-section: CPack strips the debugging symbols, not the .comment section;
#   spelling-error-in-binary: the programs' messages are in French ("excede").
# A build with Debian's hardening flags (FIL_DURCISSEMENT, as the package's) must draw no
# hardening-* tag at all, informational ones included (hardening-no-bindnow, -no-fortify-functions).
verifieLintian() {
  local dossier=$1 durci=${2:-} sortie
  # lintian warns on its standard error stream when run as root, as in CI: not a finding.
  sortie=$(lintian --display-info --fail-on error,warning "$dossier"/*.deb 2> >(grep -v 'root privileges' >&2)) ||
    { echo "$sortie"; echoue "lintian found errors or warnings"; }
  echo "$sortie"
  if [ "$durci" = durci ] && grep -q ' hardening-' <<<"$sortie"; then
    echoue "the programs lack Debian's hardening flags"
  fi
}

# The files (not the folders) with their modes, and where each link leads, against the list.
contenu() {
  local dossier=$1 changelog=$2
  shift 2
  local racine=$dossier/racine paquet_
  paquet_=$(paquet "$dossier")
  diff -u <(sort "$@") <(cd "$racine" && { find . ! -type d ! -type l -printf '%m %P\n'
                                          find . -type l -printf '%P -> %l\n'; } | sort) ||
    echoue "the package's files differ from the list (- expected, + found)"
  [ "$(dpkg-deb -f "$paquet_" Package)" = fil-pendulaire ] || echoue "wrong package name"
  [ "$(dpkg-deb -f "$paquet_" Architecture)" = "$(dpkg --print-architecture)" ] ||
    echoue "wrong architecture"
  # Depends comes from dpkg-shlibdeps: the C library and SDL 1.2, each with a version bound;
  # fil also links SDL_ttf (whose shlibs file sets no bound) and reads a font of fonts-dejavu-core.
  local depends exigences=('libc6 \(>= [^)]+\)' 'libsdl1.2debian \(>= [^)]+\)')
  if grep -q ' usr/bin/fil$' "$@"; then
    exigences+=('libsdl-ttf2.0-0( \([^)]+\))?' 'fonts-dejavu-core')
  fi
  depends=$(dpkg-deb -f "$paquet_" Depends)
  for exigence in "${exigences[@]}"; do
    grep -Eq "(^|, )$exigence(,|$)" <<<"$depends" || echoue "Depends lacks $exigence: $depends"
  done
  # fil makes its videos with ffmpeg, which the package suggests; its description names fil.
  if grep -q ' usr/bin/fil$' "$@"; then
    grep -Eq '(^|, )ffmpeg(,|$)' <<<"$(dpkg-deb -f "$paquet_" Suggests)" || echoue "Suggests lacks ffmpeg"
    # Read whole before grep: under pipefail, a grep -q that stops at its match would leave the
    # writer a broken pipe, and the pipeline a failure.
    grep -q '^ fil takes every parameter' <<<"$(dpkg-deb -f "$paquet_" Description)" ||
      echoue "the description does not describe fil"
  fi
  # The version is the changelog's latest, Debian revision included.
  local version
  version=$(sed -n '1s/^fil-pendulaire (\([^)]*\)).*/\1/p' "$changelog")
  [ "$(dpkg-deb -f "$paquet_" Version)" = "$version" ] ||
    echoue "Version $(dpkg-deb -f "$paquet_" Version) is not the changelog's $version"
}

# fil_carte_mpi's package: its name, its dependence on the main package at the very same version
# (the manual page and the plot command are there), on OpenMPI's library by dpkg-shlibdeps, and
# its own summary.
mpi() {
  local dossier=$1 changelog=$2 paquet_ version depends
  paquet_=$(paquet "$dossier" fil-pendulaire-mpi)
  version=$(sed -n '1s/^fil-pendulaire (\([^)]*\)).*/\1/p' "$changelog")
  [ "$(dpkg-deb -f "$paquet_" Package)" = fil-pendulaire-mpi ] || echoue "wrong package name"
  [ "$(dpkg-deb -f "$paquet_" Version)" = "$version" ] || echoue "fil-pendulaire-mpi is not at version $version"
  depends=$(dpkg-deb -f "$paquet_" Depends)
  for exigence in "fil-pendulaire \\(= $version\\)" 'libopenmpi[0-9]+ \([^)]+\)'; do
    grep -Eq "(^|, )$exigence(,|$)" <<<"$depends" || echoue "Depends lacks $exigence: $depends"
  done
  grep -q 'MPI' <<<"$(dpkg-deb -f "$paquet_" Description | head -1)" || echoue "the summary does not say MPI"
  if grep -q 'libopenmpi' <<<"$(dpkg-deb -f "$(paquet "$dossier")" Depends)"; then
    echoue "the main package depends on OpenMPI"
  fi
}

# The Python package: its name and version, its dependence on Debian's Python and NumPy (and on
# no program of the main package: the module holds what it runs), and its module imported from
# the unpacked files by Debian's Python in an empty environment, where a run gives the same rows
# as the unpacked fil --csv.
paquetPython() {
  local dossier=$1 changelog=$2 python3=$3 paquet_ version depends racine=$1/racine
  paquet_=$(paquet "$dossier" python3-fil-pendulaire)
  version=$(sed -n '1s/^fil-pendulaire (\([^)]*\)).*/\1/p' "$changelog")
  [ "$(dpkg-deb -f "$paquet_" Package)" = python3-fil-pendulaire ] || echoue "wrong package name"
  [ "$(dpkg-deb -f "$paquet_" Version)" = "$version" ] || echoue "python3-fil-pendulaire is not at version $version"
  depends=$(dpkg-deb -f "$paquet_" Depends)
  for exigence in 'python3 \(>= 3\.[0-9]+~\)' 'python3 \(<< 3\.[0-9]+\)' 'python3-numpy' 'libc6 \(>= [^)]+\)'; do
    grep -Eq "(^|, )$exigence(,|$)" <<<"$depends" || echoue "Depends lacks $exigence: $depends"
  done
  if grep -Eq '(^|, )fil-pendulaire( |,|$)' <<<"$depends"; then
    echoue "python3-fil-pendulaire depends on the programs' package"
  fi
  env -i PATH=/usr/bin:/bin PYTHONPATH="$racine/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    "$python3" - "$racine" <<'FIN' || echoue "the module from the package does not run as fil does"
import subprocess, sys
import numpy as np
import fil_pendulaire as fp
racine = sys.argv[1]
assert fp.__file__.startswith(racine + "/usr/lib/python3/dist-packages/"), fp.__file__
options = ["--masses=3", "--integrator=rattle", "--angles=120,90,60", "--duration=0.5"]
csv = subprocess.run([racine + "/usr/bin/fil", "--csv=-", *options], capture_output=True, text=True, check=True)
lignes = np.array([[float(x) for x in l.split(",")] for l in csv.stdout.splitlines()[2:]])
r = fp.run(masses=3, integrator="rattle", angles=[120, 90, 60], duration=0.5)
assert np.array_equal(np.column_stack([r.time, r.angles, r.velocities, r.kinetic, r.potential, r.total,
                                       r.relative_change]).view(np.uint64), lignes.view(np.uint64))
FIN
}

# The model's library: its package named after its soname as Debian names library packages
# (libfil-pendulaire.so.1: libfil-pendulaire1), with the shlibs file that dpkg-shlibdeps reads for
# the programs built on it and a Depends on the C and C++ libraries from dpkg-shlibdeps; the -dev
# package depending on it at the very same version; and the symbols that the library exports,
# exactly the list's (its ABI).
bibliotheque() {
  local dossier=$1 changelog=$2 symboles=$3 version so soname nom bib dev exigence paquet_
  version=$(sed -n '1s/^fil-pendulaire (\([^)]*\)).*/\1/p' "$changelog")
  so=$(find "$dossier/racine/usr/lib" -name 'libfil-pendulaire.so.*.*' -type f)
  [ -n "$so" ] && [ "$(wc -l <<<"$so")" -eq 1 ] || echoue "not exactly one libfil-pendulaire.so.*.*: $so"
  soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
  [[ "$soname" =~ ^libfil-pendulaire\.so\.([0-9]+)$ ]] || echoue "$so: soname '$soname'"
  nom=libfil-pendulaire${BASH_REMATCH[1]}
  bib=$(paquet "$dossier" "$nom")
  dev=$(paquet "$dossier" libfil-pendulaire-dev)
  for paquet_ in "$bib" "$dev"; do
    [ "$(dpkg-deb -f "$paquet_" Version)" = "$version" ] || echoue "$paquet_ is not at version $version"
  done
  [ "$(dpkg-deb -f "$bib" Section)" = libs ] && [ "$(dpkg-deb -f "$dev" Section)" = libdevel ] ||
    echoue "the sections are not libs and libdevel"
  [ "$(dpkg-deb --info "$bib" shlibs)" = "libfil-pendulaire ${BASH_REMATCH[1]} $nom (>= ${version%%-*})" ] ||
    echoue "$nom's shlibs: $(dpkg-deb --info "$bib" shlibs)"
  for exigence in 'libc6 \([^)]+\)' 'libstdc\+\+6 \([^)]+\)'; do
    grep -Eq "(^|, )$exigence(,|$)" <<<"$(dpkg-deb -f "$bib" Depends)" || echoue "$nom's Depends lacks $exigence"
  done
  grep -Eq "(^|, )$nom \(= $version\)(,|$)" <<<"$(dpkg-deb -f "$dev" Depends)" ||
    echoue "libfil-pendulaire-dev does not depend on $nom (= $version)"
  diff -u <(grep -v '^#' "$symboles" | LC_ALL=C sort) \
    <(nm -D --defined-only -C "$so" | grep -v ' A ' | cut -d' ' -f2- | LC_ALL=C sort) ||
    echoue "the exported symbols differ from $symboles (- listed, + exported)"
}

# Every entry valid (desktop-file-validate's hints allowed: see below), its programs and its
# icon in the package.
bureau() {
  local racine=$1/racine entrees=("$1"/racine/usr/share/applications/*.desktop) sortie
  [ -f "${entrees[0]}" ] || echoue "no menu entry"
  for entree in "${entrees[@]}"; do
    # The one hint: the entries name both Education and Science, where a menu may list them twice.
    sortie=$(desktop-file-validate "$entree" 2>&1) || echoue "$sortie"
    if [ -n "$(grep -v ': hint: ' <<<"$sortie")" ]; then
      echoue "$sortie"
    fi
    local programme icone
    # The entry's command and those of its actions.
    for programme in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entree" | sort -u); do
      [ -x "$racine/usr/bin/$programme" ] || echoue "$entree: Exec=$programme is not in the package"
    done
    icone=$(sed -n 's/^Icon=//p' "$entree")
    [ -f "$racine/usr/share/icons/hicolor/scalable/apps/$icone.svg" ] ||
      echoue "$entree: Icon=$icone is not in the package"
  done
}

# Every page, and every link to one, in English and in the other languages, renders without a
# warning from groff, and names its program in a NAME section that whatis can read; the English
# NAME lines say "pendulum", for apropos.
manuels() {
  local racine=$1/racine pages=("$1"/racine/usr/share/man/man1/*.1.gz "$1"/racine/usr/share/man/*/man1/*.1.gz)
  local avertissements
  [ -e "${pages[0]}" ] || echoue "no manual page"
  for page in "${pages[@]}"; do
    [ -e "$page" ] || continue
    avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
      echoue "$page does not render: $avertissements"
    [ -z "$avertissements" ] || echoue "$page: $avertissements"
    local programme
    programme=$(basename "$page" .1.gz)
    [ -x "$racine/usr/bin/$programme" ] || echoue "$page: no program $programme"
    local nom
    nom=$(lexgrog "$page" || true)
    grep -q "\"$programme - " <<<"$nom" || echoue "$page: NAME does not name $programme"
    case "$page" in
      */man/man1/*) grep -q "pendulum" <<<"$nom" || echoue "$page: NAME does not say pendulum" ;;
    esac
  done
  optionsDocumentees "$racine"
}

# The installed README and the notes it links to: every relative link (a picture, a page) leads to
# a file installed beside it.
documentation() {
  local doc=$1/racine/usr/share/doc/fil-pendulaire page lien
  [ -f "$doc/README.md" ] || echoue "no README"
  for page in "$doc/README.md" "$doc"/docs/*.md; do
    [ -e "$page" ] || continue
    for lien in $(grep -o '](\([^)#:]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | sort -u); do
      [ -e "$(dirname "$page")/$lien" ] || echoue "$page links to $lien, which is not installed"
    done
  done
}

# Every option that the installed fil lists in its --help is described in its manual page.
optionsDocumentees() {
  local racine=$1 page texte option
  page=$racine/usr/share/man/man1/fil.1.gz
  [ -e "$page" ] || return 0
  texte=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  for option in $("$racine/usr/bin/fil" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
    grep -q -- "$option" <<<"$texte" || echoue "$page does not describe $option"
  done
}

commande=${1:-}
shift || true
case "$commande" in
  construit) construit "$@" ;;
  lintian) verifieLintian "$@" ;;
  contenu) contenu "$@" ;;
  mpi) mpi "$@" ;;
  python) paquetPython "$@" ;;
  bureau) bureau "$@" ;;
  manuels) manuels "$@" ;;
  documentation) documentation "$@" ;;
  bibliotheque) bibliotheque "$@" ;;
  *) sed -n '2,20p' "$0" >&2; exit 64 ;;
esac
