# Run by cpack once the packages are made (CPACK_POST_BUILD_SCRIPTS): takes out of the library's
# package the maintainer scripts that CPack writes to call ldconfig, which dpkg's ldconfig trigger
# (the package's triggers file) does instead, as Debian's own library packages have it. The
# package is unpacked and built again by dpkg-deb; its files are unchanged.
foreach(paquet IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(nom ${paquet} NAME)
  if(NOT nom MATCHES "^${CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_NAME}_")
    continue()
  endif()
  set(dossier ${CPACK_TOPLEVEL_DIRECTORY}/sans-ldconfig)
  file(REMOVE_RECURSE ${dossier})
  execute_process(COMMAND dpkg-deb --raw-extract ${paquet} ${dossier} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    if(EXISTS ${dossier}/DEBIAN/${script})
      file(READ ${dossier}/DEBIAN/${script} texte)
      # Nothing but the ldconfig call and its frame: anything else would be lost.
      string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n|\tldconfig\n|fi\n|\n" "" reste "${texte}")
      if(NOT reste STREQUAL "")
        message(FATAL_ERROR "${paquet}: ${script} does more than call ldconfig:\n${texte}")
      endif()
      file(REMOVE ${dossier}/DEBIAN/${script})
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${dossier} ${paquet}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${dossier})
endforeach()
