# The versions a Debian changelog's first line may carry, read by fil_lis_version_changelog:
# upstream, Debian revision and epoch apart, and what is not a version refused.
#   cmake -DFIL_MODULE_VERSION=packaging/VersionChangelog.cmake -P tests/paquet/version.cmake
include(${FIL_MODULE_VERSION})

set(echecs 0)
#   verifie(<version> <upstream> <revision> <epoch>)
function(verifie version amont revision epoque)
  fil_lis_version_changelog("fil-pendulaire (${version}) unstable; urgency=medium" a r e)
  if(NOT a STREQUAL amont OR NOT r STREQUAL revision OR NOT e STREQUAL epoque)
    message(SEND_ERROR "${version}: read as '${a}' '${r}' '${e}', expected '${amont}' '${revision}' '${epoque}'")
  endif()
endfunction()

verifie(0.1.0 0.1.0 "" "")
verifie(0.1.0-1 0.1.0 1 "")
verifie(2-3 2 3 "")
verifie(1:0.2-3deb12u1 0.2 3deb12u1 1)
verifie(0.2.1-1~bpo12+1 0.2.1 1~bpo12+1 "")

# What is refused stops the configuration: run in a child cmake, it must fail with the message.
foreach(refusee "0.1.0a" "v0.1.0" "0.1.0-" "0.1.0 " "")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/version_refusee.cmake
       "include(${FIL_MODULE_VERSION})\nfil_lis_version_changelog(\"fil-pendulaire (${refusee}) unstable\" a r e)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_BINARY_DIR}/version_refusee.cmake
                  RESULT_VARIABLE resultat ERROR_VARIABLE erreur)
  if(resultat EQUAL 0 OR NOT erreur MATCHES "does not start with a line fil-pendulaire")
    message(SEND_ERROR "'${refusee}' should be refused: ${erreur}")
  endif()
endforeach()
file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/version_refusee.cmake)
