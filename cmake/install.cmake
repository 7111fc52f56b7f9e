# Installation in the usual GNU layout, to any prefix:
#   bin/        the programs a user runs
#   lib/vok/    the programs the system starts itself (topology programs,
#               servers, the dispatcher)
#   share/vok/  the installation files ($VOKHOME); its bin/ is the
#               installation's program place and points at lib/vok/.
# The programs find share/vok/ from their own folder (vmbase's
# installation_home), so nothing of the build tree is compiled into them.
include(GNUInstallDirs)

set(VOK_USER_PROGRAMS plexmor quandril vokrun vmfix_tool vmdump vokdev)
set(VOK_SYSTEM_PROGRAMS topo_arf topo_build topo_buildtat topo_pntprf topo_regionerrors topo_renode
    dbserver vmdispatch vokrpcserve vokdbchild)
set(VOK_PROGRAM_PLACE ${CMAKE_INSTALL_LIBDIR}/vok)
if(CMAKE_INSTALL_LIBDIR MATCHES "/")
  # A multiarch libdir (lib/x86_64-linux-gnu) would put the programs one
  # level deeper than the home finds them.
  set(VOK_PROGRAM_PLACE lib/vok)
endif()

foreach(t IN LISTS VOK_USER_PROGRAMS)
  if(TARGET ${t})
    install(TARGETS ${t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(t IN LISTS VOK_SYSTEM_PROGRAMS)
  if(TARGET ${t})
    install(TARGETS ${t} RUNTIME DESTINATION ${VOK_PROGRAM_PLACE})
  endif()
endforeach()

# The build tree's share/ holds the installation files; its bin/ holds links
# to the build tree's programs, which the installation replaces by one link.
install(DIRECTORY ${VOK_SHARE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vok
        PATTERN bin EXCLUDE)
install(CODE "
  set(home \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vok\")
  file(MAKE_DIRECTORY \"\${home}\")
  file(REMOVE_RECURSE \"\${home}/bin\")
  file(CREATE_LINK ../../${VOK_PROGRAM_PLACE} \"\${home}/bin\" SYMBOLIC)
")

# A Debian package of the installation: `cpack -G DEB` in the build tree
# (tools/package.sh does it), installable with apt-get install ./vok_*.deb.
set(CPACK_PACKAGE_NAME vok)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "VOK toolkit maintainers <vok@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VPF and DFAD conversion toolkit")
set(CPACK_PACKAGE_DESCRIPTION
    "Batch converters between the system's vector datasets and VPF (plexmor) and DFAD (quandril), with the libraries they carry.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link, as dpkg-shlibdeps finds them, and
# what the programs use at run time without linking it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "rpcbind")
include(CPack)

# The installation and the package, checked from the test suite.
add_test(NAME Installation.InstalledProgramsRunTheRoundTrips
         COMMAND ${CMAKE_SOURCE_DIR}/tools/install_check.sh ${CMAKE_BINARY_DIR})
add_test(NAME Installation.ThePackageDeclaresItsDependenciesAndRuns
         COMMAND ${CMAKE_SOURCE_DIR}/tools/package_check.sh ${CMAKE_BINARY_DIR})
set_tests_properties(Installation.InstalledProgramsRunTheRoundTrips Installation.ThePackageDeclaresItsDependenciesAndRuns
                     PROPERTIES TIMEOUT 600 ENVIRONMENT_MODIFICATION "VOKHOME=unset:")
# No one installs the sanitizer build's programs from a package: they are ten
# times the size (some 2 GB unpacked, 5 GB of disk while the check runs) and
# the installation of those same programs is checked above. The package is
# checked from the ordinary build, whose package users install.
set_tests_properties(Installation.ThePackageDeclaresItsDependenciesAndRuns PROPERTIES SKIP_RETURN_CODE 77)
if(VOK_SANITIZE)
  set_property(TEST Installation.ThePackageDeclaresItsDependenciesAndRuns APPEND PROPERTY
               ENVIRONMENT "VOK_PACKAGE_CHECK_SKIP=a sanitizer build is not packaged")
endif()
