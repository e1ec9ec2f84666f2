# The browser: emscripten's SDL 1.2, no files to write (a page has no file system of the user's
# to write a run into, nor ffmpeg), pages in English, the site (see ../Plateforme.cmake).
set(FIL_PLATEFORME_FICHIERS OFF)
set(FIL_PLATEFORME_CATALOGUES OFF)
set(FIL_PLATEFORME_SITE ON)
# Emscripten's compiler brings its own SDL 1.2. The host's must stay out of sight: its headers
# would win over emscripten's without a warning, and its structures differ. (That SDL's text
# functions draw with the browser's fonts: fil's readout does not use them, see web/.)
add_library(PkgConfig::SDL INTERFACE IMPORTED)
