// fil's live plots on its page: each frame's values go to the page's script (web/site/courbes.js)
// through Module.courbes, which gives a Float64Array to fill and the rod of its phase portrait.
// The page keeps the series and draws them; this side only copies, so that a frame costs a few
// dozen doubles whatever the chain's length.

#include "CourbesPage.h"

#include <emscripten.h> // EM_JS

namespace
{
constexpr int valeursParChaine = 5; // t, kinetic, potential, total, relative change

double valeurs[chainesCourbesMax][valeursParChaine]; // this frame's readout of each chain
const double* angles[chainesCourbesMax];              // rad: each chain's N angles, in the chain's own array
const double* vitesses[chainesCourbesMax];            // rad/s: its N angular velocities, likewise
const char* noms[chainesCourbesMax];                  // each chain's name in the readout
unsigned couleurs[chainesCourbesMax];                 // each chain's colour, 0xRRGGBB
} // namespace

// Fills the page's buffer, 7 doubles a chain: the 5 values, then the angle and the angular
// velocity of the page's chosen rod (Module.courbes.tige, from 0), read in place. The names and
// colours are read once, when the page has not got them for this number of chains.
EM_JS(void, recoisCourbes,
      (int nombre, int masses, const double* valeurs, const double* const* angles, const double* const* vitesses,
       const char* const* noms, const unsigned* couleurs),
      {
          var courbes = Module['courbes'];
          if (!courbes)
              return;
          if (courbes.nombre !== nombre)
          {
              var lesNoms = [];
              var lesCouleurs = [];
              for (var c = 0; c < nombre; ++c)
              {
                  lesNoms.push(UTF8ToString(HEAPU32[(noms >> 2) + c]));
                  lesCouleurs.push(HEAPU32[(couleurs >> 2) + c]);
              }
              courbes.annonce(nombre, masses, lesNoms, lesCouleurs);
          }
          var tige = Math.min(Math.max(courbes.tige | 0, 0), masses - 1);
          var tampon = courbes.tampon;
          for (var k = 0; k < nombre; ++k)
          {
              var v = (valeurs >> 3) + 5 * k;
              for (var i = 0; i < 5; ++i)
                  tampon[7 * k + i] = HEAPF64[v + i];
              tampon[7 * k + 5] = HEAPF64[(HEAPU32[(angles >> 2) + k] >> 3) + tige];
              tampon[7 * k + 6] = HEAPF64[(HEAPU32[(vitesses >> 2) + k] >> 3) + tige];
          }
          courbes.image(nombre, tige);
      });

bool grapheDansFenetre()
{
    return false;
}

void noteChaineCourbes(int k, const char* nom, SDL_Color couleur, const ValeursCourbes& mesures,
                       const double* anglesChaine, const double* vitessesChaine)
{
    if (k < 0 || k >= chainesCourbesMax)
        return;
    valeurs[k][0] = mesures.temps;
    valeurs[k][1] = mesures.cinetique;
    valeurs[k][2] = mesures.potentielle;
    valeurs[k][3] = mesures.totale;
    valeurs[k][4] = mesures.ecartRelatif;
    angles[k] = anglesChaine;
    vitesses[k] = vitessesChaine;
    noms[k] = nom;
    couleurs[k] = static_cast<unsigned>(couleur.r) << 16 | static_cast<unsigned>(couleur.g) << 8 | couleur.b;
}

void publieCourbes(int nombre, int masses)
{
    if (nombre < 1 || nombre > chainesCourbesMax || masses < 1)
        return;
    recoisCourbes(nombre, masses, &valeurs[0][0], angles, vitesses, noms, couleurs);
}
