# Installs both programs, their manual pages, their bash completion, the
# changelog and the examples, and describes the Debian package that CPack
# builds from the same rules (cpack -G DEB).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/ChangelogDate.cmake)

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
# A stripped install (the package, `cmake --install --strip`) also drops the
# compilers' notes in .comment, as Debian's own packages do.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program cfgedit logprint)
        set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        if(EXISTS \"\${installed}\")
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
                          COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()")
endif()

# The release as the changelog gives it, the one place a release is written
# down: its latest entry must be the project's version, and its date is the
# date of the manual pages.
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines)
list(GET changelog_lines 0 latest_entry)
if(NOT latest_entry MATCHES "^cfgedit \\(([^)]+)\\)")
  message(FATAL_ERROR "${changelog} does not begin with an entry \"cfgedit (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The latest entry of ${changelog} is ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: give the release its entry")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- .*  [A-Z][a-z][a-z], ")
list(GET changelog_lines 0 latest_signature)
changelog_date("${latest_signature}" CFGEDIT_RELEASE_DATE)
if(NOT CFGEDIT_RELEASE_DATE)
  message(FATAL_ERROR "${changelog}: the latest entry has no date: ${latest_signature}")
endif()

# Debian's policy and every reader expect the manual pages and the changelog
# compressed; gzip -n leaves out the name and time stamp, so that the
# package is reproducible. The pages take the release's version and date.
find_program(CFGEDIT_GZIP gzip REQUIRED)
set(compressed_files)
foreach(page cfgedit.1 logprint.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
endforeach()
configure_file(${changelog} ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)
foreach(file man/cfgedit.1 man/logprint.1 doc/changelog)
  set(compressed ${PROJECT_BINARY_DIR}/${file}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CFGEDIT_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/${file}
                     DEPENDS ${PROJECT_BINARY_DIR}/${file}
                     COMMENT "Compressing ${file}"
                     VERBATIM)
  list(APPEND compressed_files ${compressed})
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed_files})
install(FILES ${PROJECT_BINARY_DIR}/man/cfgedit.1.gz ${PROJECT_BINARY_DIR}/man/logprint.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Where bash-completion looks for a program's completion when it is first
# completed (the prefix's share/ is among the places it searches).
install(FILES ${PROJECT_SOURCE_DIR}/completion/cfgedit ${PROJECT_SOURCE_DIR}/completion/logprint
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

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

# The lintian overrides go into the package alone (cmake/debian/package_files.cmake).
set(CPACK_CFGEDIT_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/package_files.cmake)

include(CPack)
