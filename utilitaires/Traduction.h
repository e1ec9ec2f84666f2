#pragma once

// fil's words in the user's language, through GNU gettext as Debian's programs have them: the
// sources hold the English text, which also shows when no catalog answers; the catalogs of the
// domain below (packaging/po/<language>.po) are built and installed by CMake, and fil points the
// domain at them when it starts (choisitLangue, fil.cpp). The eight programs never translate.

// The browser's pages are in English and its build has no catalogs: there the texts are taken as
// they stand (FIL_NAVIGATEUR, set by the browser's build).
#ifndef FIL_NAVIGATEUR
#include <libintl.h> // dgettext
#endif

// The catalogs' name: <locale dir>/<language>/LC_MESSAGES/fil-pendulaire.mo.
constexpr char domaineTextes[] = "fil-pendulaire";

// The text in the user's language (xgettext --keyword=traduit). The empty text stays empty: its
// translation would be the catalog's header. GCC checks a format given through it against the
// arguments, as it checks the English one.
__attribute__((format_arg(1))) inline const char* traduit(const char* texte)
{
#ifdef FIL_NAVIGATEUR
    return texte;
#else
    return *texte == '\0' ? texte : dgettext(domaineTextes, texte);
#endif
}
