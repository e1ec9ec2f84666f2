// The pause's wait for the next event in the browser, where emscripten's SDL 1.2 has no
// SDL_WaitEvent. Key presses reach that SDL through the page's keydown listener; between two
// looks at its queue the program hands the page's thread back to the browser until the next key
// press, and so uses no processor time while it waits.

#include "Attente.h"

#include <emscripten.h> // EM_ASYNC_JS

// Resolves once the browser has handed the next key press to SDL: this listener runs before
// SDL's own, and the timeout lets SDL's run first.
EM_ASYNC_JS(void, attendsToucheNavigateur, (), {
    await new Promise(function(fin) {
        function touche()
        {
            document.removeEventListener('keydown', touche, true);
            setTimeout(fin, 0);
        }
        document.addEventListener('keydown', touche, true);
    });
});

int attendsEvenement(SDL_Event* evenement)
{
    while (SDL_PollEvent(evenement) == 0)
        attendsToucheNavigateur();
    return 1;
}
