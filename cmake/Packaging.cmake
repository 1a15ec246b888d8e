# Installs both programs, their manual pages and the examples, and describes
# the Debian package that CPack builds from the same rules (cpack -G DEB).
include(GNUInstallDirs)

# Installing and packaging take the tree as built (cmake --build first): cpack
# and the install tests then never start a build of their own in the middle of
# a test run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

foreach(program cfgedit logprint)
  # A partial tree may not define every program yet.
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Manual pages go in compressed, as Debian's policy and every man reader expect.
# gzip -n leaves out the name and time stamp, so the package is reproducible.
find_program(CFGEDIT_GZIP gzip REQUIRED)
set(manual_pages)
foreach(page cfgedit.1 logprint.1)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/man/${page}
                     COMMAND ${CFGEDIT_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/man/${page}
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}"
                     VERBATIM)
  list(APPEND manual_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.cfg ${PROJECT_SOURCE_DIR}/examples/DOODLIX.LOG
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME cfgedit)
set(CPACK_PACKAGE_VENDOR "cfgedit developers")
set(CPACK_PACKAGE_CONTACT "cfgedit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configuration editor and log printer for the Doodlix communications program")
set(CPACK_PACKAGE_DESCRIPTION
    "cfgedit is a full-screen terminal editor for Doodlix configuration files\n\
(*.cfg). logprint prints the connection log DOODLIX.LOG, the local and the\n\
remote side each in a section of its own, on the printer or into a file.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "cfgedit developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps, where it is installed, names the libraries the programs
# were linked against with their versions: the ncursesw runtime (libncursesw6,
# libtinfo6) and the C and C++ runtimes. Elsewhere they are named by hand.
find_program(CFGEDIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CFGEDIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()
# logprint hands the printout to CUPS's lp unless LOGPRINT_PRINTER names a command.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)

include(CPack)
