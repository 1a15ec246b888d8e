# Run by cpack on the files staged for a package (CPACK_PRE_BUILD_SCRIPTS):
# adds what only the Debian package carries, the lintian overrides for the
# programs' own texts (usr/share/lintian/overrides/cfgedit).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(overrides "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_CFGEDIT_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
