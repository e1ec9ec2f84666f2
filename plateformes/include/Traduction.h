#pragma once

// fil's words in the user's language. The sources hold the English text, which also shows when
// no catalog answers. The platform says whether it has catalogs: the desktop reads GNU gettext's,
// as Debian's programs do, from the domain below (packaging/po/<language>.po, built and installed
// by CMake; plateformes/bureau/Traduction.cpp); the browser's pages are in English and have none,
// so there the texts are taken as they stand (plateformes/web/TraductionWeb.cpp). The eight
// programs never translate.

// The catalogs' name: <locale dir>/<language>/LC_MESSAGES/fil-pendulaire.mo.
constexpr char domaineTextes[] = "fil-pendulaire";

// Chooses the messages' language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and where its catalogs
// are read from, once, before the first message. Nothing where the platform has no catalogs.
void choisitLangue();

// The text in the user's language (xgettext --keyword=traduit). The empty text stays empty: its
// translation would be the catalog's header. GCC checks a format given through it against the
// arguments, as it checks the English one.
__attribute__((format_arg(1))) const char* traduit(const char* texte);
