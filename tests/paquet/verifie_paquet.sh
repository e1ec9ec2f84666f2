#!/usr/bin/env bash
# Checks of the Debian package, one per command; CTest runs each as a test. <dossier> holds the
# package and, once built, its files unpacked under <dossier>/racine as dpkg would install them.
#
#   verifie_paquet.sh construit <CPackConfig.cmake> <dossier>   builds the package, unpacks it
#   verifie_paquet.sh lintian <dossier>                          no error, no warning
#   verifie_paquet.sh contenu <dossier> <expected list>...       files, modes, links, control
#   verifie_paquet.sh bureau <dossier>                           the menu entries
#   verifie_paquet.sh manuels <dossier>                          the manual pages
set -euo pipefail

echoue() {
  echo "verifie_paquet.sh: $*" >&2
  exit 1
}

# The one package in the folder.
paquet() {
  local paquets=("$1"/*.deb)
  [ ${#paquets[@]} -eq 1 ] && [ -f "${paquets[0]}" ] || echoue "not exactly one package in $1"
  echo "${paquets[0]}"
}

construit() {
  local configuration=$1 dossier=$2
  rm -rf "$dossier"
  cpack --config "$configuration" -B "$dossier"
  dpkg-deb -x "$(paquet "$dossier")" "$dossier/racine"
}

# Accepted tags, all of them informational (lintian's "I:"), shown but never failing:
#   hardening-no-bindnow, hardening-no-fortify-functions: the programs are built with the
#     project's flags, not Debian's hardening flags;
#   binary-has-unneeded-section: CPack strips the debugging symbols, not the .comment section;
#   spelling-error-in-binary: the programs' messages are in French ("excede").
verifieLintian() {
  local dossier=$1
  # lintian warns on its standard error stream when run as root, as in CI: not a finding.
  lintian --display-info --fail-on error,warning "$(paquet "$dossier")" 2> >(grep -v 'root privileges' >&2)
}

# The files (not the folders) with their modes, and where each link leads, against the list.
contenu() {
  local dossier=$1
  shift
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
}

# Every entry valid (desktop-file-validate's hints allowed: see below), its programs and its
# icon in the package.
bureau() {
  local racine=$1/racine entrees=("$1"/racine/usr/share/applications/*.desktop) sortie
  [ -f "${entrees[0]}" ] || echoue "no menu entry"
  for entree in "${entrees[@]}"; do
    # The one hint: the entries name both Education and Science, where a menu may list them twice.
    sortie=$(desktop-file-validate "$entree" 2>&1) || echoue "$sortie"
    if grep -v ': hint: ' <<<"$sortie" | grep -q .; then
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

# Every page, and every link to one, renders without a warning from groff, and names its
# program in a NAME section that whatis can read.
manuels() {
  local racine=$1/racine pages=("$1"/racine/usr/share/man/man1/*.1.gz) avertissements
  [ -e "${pages[0]}" ] || echoue "no manual page"
  for page in "${pages[@]}"; do
    avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
      echoue "$page does not render: $avertissements"
    [ -z "$avertissements" ] || echoue "$page: $avertissements"
    local programme
    programme=$(basename "$page" .1.gz)
    [ -x "$racine/usr/bin/$programme" ] || echoue "$page: no program $programme"
    lexgrog "$page" | grep -q "\"$programme - " || echoue "$page: NAME does not name $programme"
  done
  optionsDocumentees "$racine"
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
  bureau) bureau "$@" ;;
  manuels) manuels "$@" ;;
  *) sed -n '2,10p' "$0" >&2; exit 64 ;;
esac
