// On the desktop, fil runs without a window too.

#include "OffreSansFenetre.h"

#include "EcritureCsv.h"   // RedactionCsv
#include "EncodageVideo.h" // estFormatVideo

const char* refusSansFenetre()
{
    return nullptr;
}

bool estFichierVideo(const char* chemin)
{
    return estFormatVideo(chemin);
}

// A second core formats the rows beside the steps.
RedactionCsv redactionCsv()
{
    return RedactionCsv::FilAPart;
}
