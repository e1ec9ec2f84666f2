// The pause's wait for the next event in the browser, where emscripten's SDL 1.2 has no
// SDL_WaitEvent. Key presses reach that SDL through the page's keydown listener, the mouse and the
// finger through the canvas's (a touch as the mouse); between two looks at its queue the program
// hands the page's thread back to the browser until the next key press or pointer event, and so
// uses no processor time while it waits.

#include "Attente.h"

#include <emscripten.h> // EM_ASYNC_JS

// Resolves once the browser has handed the next key press or pointer event to SDL: these
// listeners run before SDL's own, and the timeout lets SDL's run first. The page hears when the
// program starts and ends a wait (Module.enAttente, Module.finAttente): its status line says
// "paused" from the one on.
EM_ASYNC_JS(void, attendsToucheNavigateur, (), {
    if (Module['enAttente'])
        Module['enAttente']();
    await new Promise(function(fin) {
        var types = ['keydown', 'mousedown', 'mousemove', 'mouseup', 'touchstart', 'touchmove', 'touchend'];
        function evenement()
        {
            types.forEach(function(type) { document.removeEventListener(type, evenement, true); });
            setTimeout(fin, 0);
        }
        types.forEach(function(type) { document.addEventListener(type, evenement, true); });
    });
    if (Module['finAttente'])
        Module['finAttente']();
});

int attendsEvenement(SDL_Event* evenement)
{
    while (SDL_PollEvent(evenement) == 0)
        attendsToucheNavigateur();
    return 1;
}

bool evenementsEntreImages()
{
    return false;
}
