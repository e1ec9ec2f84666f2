# The eight programs, read from huit/programmes.def, for every folder that makes something per
# program (their executables, the package's manual pages, the site's pages, the tests).
# Included by the root CMakeLists.txt, so that every folder below sees these variables.
#   FIL_PROGRAMMES       one <name>:<masses>:<integrator>:<ralenti>:<threshold>:<rank> per program
#   FIL_NOMS_PROGRAMMES  fil_rk4_10 ...
set(FIL_TABLE_PROGRAMMES ${CMAKE_CURRENT_LIST_DIR}/huit/programmes.def)
file(STRINGS ${FIL_TABLE_PROGRAMMES} fil_lignes_programmes REGEX "^FIL_PROGRAMME\\(")
set(FIL_PROGRAMMES "")
set(FIL_NOMS_PROGRAMMES "")
set(fil_rang 0)
foreach(fil_ligne IN LISTS fil_lignes_programmes)
  string(REGEX REPLACE "^FIL_PROGRAMME\\(([^)]*)\\).*" "\\1" fil_champs "${fil_ligne}")
  string(REPLACE " " "" fil_champs "${fil_champs}")
  string(REPLACE "," ":" fil_champs "${fil_champs}")
  list(APPEND FIL_PROGRAMMES "${fil_champs}:${fil_rang}")
  string(REGEX REPLACE ":.*" "" fil_nom "${fil_champs}")
  list(APPEND FIL_NOMS_PROGRAMMES ${fil_nom})
  math(EXPR fil_rang "${fil_rang} + 1")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FIL_TABLE_PROGRAMMES})

# fil_pour_chaque_programme(<command> [extra arguments...]) calls, for each program,
#   <command>(<name> <masses> <integrator> <ralenti> <threshold> <rank> [extra arguments...])
# A macro, so that what <command> sets in its PARENT_SCOPE reaches the caller.
macro(fil_pour_chaque_programme commande)
  foreach(fil_configuration IN LISTS FIL_PROGRAMMES)
    string(REPLACE ":" ";" fil_champs ${fil_configuration})
    cmake_language(CALL ${commande} ${fil_champs} ${ARGN})
  endforeach()
endmacro()
