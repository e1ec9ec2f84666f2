# The desktop: the system's SDL 1.2, files to write, gettext's catalogs (see ../Plateforme.cmake).
set(FIL_PLATEFORME_FICHIERS ON)
set(FIL_PLATEFORME_CATALOGUES ON)
set(FIL_PLATEFORME_SITE OFF)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_TTF REQUIRED IMPORTED_TARGET SDL_ttf) # fil's energy readout only
