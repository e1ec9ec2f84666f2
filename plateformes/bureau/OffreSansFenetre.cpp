// On the desktop, fil runs without a window too.

#include "OffreSansFenetre.h"

#include "EncodageVideo.h" // estFormatVideo

const char* refusSansFenetre()
{
    return nullptr;
}

bool estFichierVideo(const char* chemin)
{
    return estFormatVideo(chemin);
}
