#!/bin/sh
# Every text that fil passes to traduit() has its French in the catalog: xgettext lists them from
# the sources, and msgcmp names any that the catalog lacks or leaves untranslated. (The option
# table's texts, which --help translates, are checked by the test of --help in French.)
# Usage: catalogue.sh <source folder>
set -eu
racine=$1
modele=$(mktemp)
trap 'rm -f "$modele"' EXIT
xgettext --keyword=traduit --language=C++ --from-code=UTF-8 --omit-header --output="$modele" \
  "$racine"/programmes/*/*.cpp "$racine"/programmes/*/*.h "$racine"/sortie/*.cpp
if ! rapport=$(msgcmp "$racine/packaging/po/fr.po" "$modele" 2>&1); then
  printf '%s\n' "$rapport" | grep -v "warning: this message is not used" >&2
  exit 1
fi
