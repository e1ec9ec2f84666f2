# Debian's hardening flags for every target: the preprocessor, compiler and linker flags that
# dpkg-buildflags gives a package's build with hardening=+all, less its optimisation and debugging
# flags (-O2, -g), which stay the build type's.
find_program(FIL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(genre CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${FIL_DPKG_BUILDFLAGS} --get ${genre}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE valeur OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(drapeaux UNIX_COMMAND "${valeur}")
  list(FILTER drapeaux EXCLUDE REGEX "^-(O.*|g)$")
  set(FIL_DRAPEAUX_${genre} ${drapeaux})
endforeach()
add_compile_options(${FIL_DRAPEAUX_CPPFLAGS} ${FIL_DRAPEAUX_CXXFLAGS})
add_link_options(${FIL_DRAPEAUX_LDFLAGS})
message(STATUS "Debian's hardening flags: ${FIL_DRAPEAUX_CPPFLAGS} ${FIL_DRAPEAUX_CXXFLAGS} ${FIL_DRAPEAUX_LDFLAGS}")
