// fil's messages through GNU gettext, from the catalogs the build makes of packaging/po/.

#include "Traduction.h"

#include <clocale>   // std::setlocale
#include <libintl.h> // bindtextdomain, dgettext
#include <string>    // the catalogs' folder, found once
#include <unistd.h>  // readlink, access

#ifndef FIL_DOSSIER_LOCALES
#define FIL_DOSSIER_LOCALES "/usr/share/locale"
#endif

namespace
{
std::string dossierCatalogues; // where the catalogs of the user's language are looked for
} // namespace

// Messages in the user's language, in the character set of their locale. The numbers keep the C
// locale's decimal point: the options, the CSV and the readout are read and written with it. The
// catalogs are looked for beside the program (<prefix>/bin/fil: <prefix>/share/locale; the
// build's own in the build folder), then where the build installs them.
void choisitLangue()
{
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    char programme[4096];
    const ssize_t n = ::readlink("/proc/self/exe", programme, sizeof programme - 1);
    if (n > 0)
    {
        programme[n] = '\0';
        dossierCatalogues = programme;
        for (int niveau = 0; niveau < 2 && dossierCatalogues.rfind('/') != std::string::npos; ++niveau)
            dossierCatalogues.erase(dossierCatalogues.rfind('/'));
        dossierCatalogues += "/share/locale";
    }
    if (n <= 0 || ::access(dossierCatalogues.c_str(), F_OK) != 0)
        dossierCatalogues = FIL_DOSSIER_LOCALES;
    bindtextdomain(domaineTextes, dossierCatalogues.c_str());
}

const char* traduit(const char* texte)
{
    return *texte == '\0' ? texte : dgettext(domaineTextes, texte);
}
