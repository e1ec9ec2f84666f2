# The platform this build is for, chosen here and nowhere else: the desktop (bureau/, SDL 1.2 on
# X11) or the browser (web/, emscripten's SDL 1.2 drawing into a canvas). The chosen folder's
# Plateforme.cmake finds its SDL and gives the values the rest of the build reads:
#   FIL_PLATEFORME_FICHIERS    the programs write files: sortie/ (fil's runs as CSV or video), the
#                              flip maps (programmes/carte/), the Debian package
#   FIL_PLATEFORME_CATALOGUES  fil's messages are translated from gettext catalogs (Traduction.h)
#   FIL_PLATEFORME_SITE        the programs are served as a static site (web/)
# Its CMakeLists.txt fills the seams of include/ under the same target names.
if(EMSCRIPTEN)
  set(FIL_PLATEFORME web)
else()
  set(FIL_PLATEFORME bureau)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/${FIL_PLATEFORME}/Plateforme.cmake)
