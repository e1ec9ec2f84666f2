# The version of the latest entry of the Debian changelog, as Debian writes it: an optional epoch,
# the upstream version (digits and dots: the project's VERSION, fil --version, the manual pages)
# and an optional Debian revision, e.g. "0.1.0", "0.1.0-1", "1:0.2-3~bpo12+1".
#   fil_lis_version_changelog(<first line> <upstream var> <revision var> <epoch var>)
# sets the three variables (the revision and the epoch empty when absent), or stops the
# configuration with a message naming what is expected.
function(fil_lis_version_changelog ligne amont revision epoque)
  if(NOT ligne MATCHES "^fil-pendulaire \\(([0-9]+:)?([0-9]+(\\.[0-9]+)*)(-([0-9A-Za-z.+~]+))?\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with a line fil-pendulaire (<version>), the version "
                        "being [epoch:]upstream[-revision] with an upstream version of digits and dots: '${ligne}'")
  endif()
  string(REPLACE ":" "" valeurEpoque "${CMAKE_MATCH_1}")
  set(${amont} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${revision} "${CMAKE_MATCH_5}" PARENT_SCOPE)
  set(${epoque} "${valeurEpoque}" PARENT_SCOPE)
endfunction()
