# The model's shared library (simulation/CMakeLists.txt: target modele) installed for programs
# outside this tree, in two Debian packages as Debian splits a library:
#   libfil-pendulaire<ABI>    component bibliotheque: the library itself, named by its soname
#   libfil-pendulaire-dev     component dev: the public headers under include/fil-pendulaire/, the
#                             link libfil-pendulaire.so, the CMake package FilPendulaire (imported
#                             target FilPendulaire::modele, with its version file) and the
#                             pkg-config file fil-pendulaire.pc, and the example project
# Included by packaging/CMakeLists.txt, which sets FIL_PAQUET, FIL_NOM_CHANGELOG and
# version_complete (the Debian version) first.
include(CMakePackageConfigHelpers)

get_target_property(FIL_ABI modele SOVERSION)
set(FIL_PAQUET_BIBLIOTHEQUE lib${FIL_PAQUET}${FIL_ABI})
set(FIL_PAQUET_DEV lib${FIL_PAQUET}-dev)
set(FIL_DOSSIER_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/FilPendulaire)
set(FIL_DOSSIER_ENTETES ${CMAKE_INSTALL_INCLUDEDIR}/${FIL_PAQUET})

# A shared library is not executable (Debian Policy 8.1).
install(TARGETS modele EXPORT FilPendulaire
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT bibliotheque NAMELINK_COMPONENT dev
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        INCLUDES DESTINATION ${FIL_DOSSIER_ENTETES})
# The public headers, and the table of integrators that they read.
file(GLOB FIL_ENTETES_PUBLICS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/simulation/include/*.h)
install(FILES ${FIL_ENTETES_PUBLICS} ${PROJECT_SOURCE_DIR}/simulation/include/integrateurs.def
        DESTINATION ${FIL_DOSSIER_ENTETES} COMPONENT dev)

# find_package(FilPendulaire 0.1): the imported target, relocatable (its paths are relative to the
# package's folder), and the version that a user's project may ask for, any of the same major
# number.
install(EXPORT FilPendulaire NAMESPACE FilPendulaire:: FILE FilPendulaireTargets.cmake
        DESTINATION ${FIL_DOSSIER_CMAKE} COMPONENT dev)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/FilPendulaireConfig.cmake
     CONTENT "# The N-link pendulum model: target FilPendulaire::modele (libfil-pendulaire).\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/FilPendulaireTargets.cmake\")\n" @ONLY)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/FilPendulaireConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FilPendulaireConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/FilPendulaireConfigVersion.cmake
        DESTINATION ${FIL_DOSSIER_CMAKE} COMPONENT dev)

# pkg-config: its prefix is found from the file's own place (pcfiledir), so that one file serves
# the package under /usr, an installation under any prefix and a tree unpacked anywhere.
set(FIL_PC_VERS_PREFIXE /prefixe) # the way up from <prefix>/<LIBDIR>/pkgconfig to <prefix>
cmake_path(RELATIVE_PATH FIL_PC_VERS_PREFIXE BASE_DIRECTORY /prefixe/${CMAKE_INSTALL_LIBDIR}/pkgconfig)
configure_file(fil-pendulaire.pc.in ${CMAKE_CURRENT_BINARY_DIR}/fil-pendulaire.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fil-pendulaire.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/${FIL_NOM_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${FIL_PAQUET_BIBLIOTHEQUE} COMPONENT bibliotheque)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/doc/${FIL_NOM_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${FIL_PAQUET_DEV} COMPONENT dev)
# The example project (examples/), where Debian puts a package's examples.
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/pendule_double.cpp
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${FIL_PAQUET_DEV}/examples COMPONENT dev)

# The packages. Their fields are their own: the programs' package's Depends, Recommends and
# Suggests are CPack's defaults for every package.
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_NAME ${FIL_PAQUET_BIBLIOTHEQUE})
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_DEPENDS "") # dpkg-shlibdeps': the C and C++ libraries
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_RECOMMENDS "")
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_SUGGESTS "")
set(CPACK_DEBIAN_BIBLIOTHEQUE_DESCRIPTION "N-link pendulum model: chains, integrators and energies (library)
The model of fil-pendulaire's programs as a shared library: a chain of N equal
point masses on rigid, massless rods hinged at a pivot, its equations of
motion (a dense system or the rods' tensions), its time integrators (explicit
Euler, a four-stage predictor scheme, classic fourth-order Runge-Kutta, RATTLE
and its fourth-order composition) and its energies. Its own sine and cosine
give the same trajectories, bit for bit, on every machine.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${FIL_PAQUET_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${FIL_PAQUET_BIBLIOTHEQUE} (= ${version_complete})")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "")
set(CPACK_DEBIAN_DEV_DESCRIPTION "N-link pendulum model: chains, integrators and energies (development files)
The headers of the N-link pendulum model of fil-pendulaire's programs, its
CMake package (find_package(FilPendulaire), target FilPendulaire::modele) and
its pkg-config file (fil-pendulaire), to build programs on the library of
${FIL_PAQUET_BIBLIOTHEQUE}.")
# The shlibs file that lets dpkg-shlibdeps find the package of libfil-pendulaire.so.<ABI> (a
# program built on it depends on this version or a later one) ...
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ... and the loader's cache refreshed by dpkg's trigger, as Debian's tools do it, instead of the
# ldconfig calls that CPack writes into the maintainer scripts (SansLdconfig.cmake removes them
# from the finished package).
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/controle-bibliotheque/triggers CONTENT "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_BIBLIOTHEQUE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/controle-bibliotheque/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/SansLdconfig.cmake)
