# The Linux downloads, made by CPack from the install rules: a Debian package of the normal build
# (cpack --preset deb) and a tarball of the static one (cpack --preset static-tgz).

include(GNUInstallDirs)

# The licence as Debian's machine-readable copyright file (the licence text indented, blank lines
# as " ."), made from LICENSE so the two never differ. It serves `cmake --install` too.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" licence_terms "${licence}")
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
set(copyright_file ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${copyright_file}.new
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Vevidav\n"
  "\n"
  "Files: *\n"
  "Copyright: ${VEVIDAV_COPYRIGHT_YEAR} ${VEVIDAV_COPYRIGHT_HOLDER}\n"
  "License: Expat\n"
  " ${licence_terms}\n")
file(COPY_FILE ${copyright_file}.new ${copyright_file} ONLY_IF_DIFFERENT)
install(FILES ${copyright_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vevidav)

# docs/changelog, in Debian's format, names the release and who made it: its top entry must be for
# project()'s version, so that a new version cannot go out without its entry.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/changelog changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^vevidav \\(([^)]+)\\) ")
  message(FATAL_ERROR "docs/changelog does not start with an entry 'vevidav (VERSION) ...'")
elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "docs/changelog's top entry is for ${CMAKE_MATCH_1}, project() says "
    "${PROJECT_VERSION}: add an entry for the new version")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- ")
list(GET changelog_lines 0 changelog_trailer)
string(REGEX REPLACE "^ -- (.+>)  .*$" "\\1" maintainer "${changelog_trailer}")
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n < ${PROJECT_SOURCE_DIR}/docs/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vevidav)

set(CPACK_PACKAGE_NAME vevidav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VEVIDAV_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a text with CR LF line ends into numbered pieces")
set(CPACK_PACKAGE_DESCRIPTION
  "vevidav-split cuts a large plain-text file (code page 936 or UTF-8, CR LF line
ends) into numbered pieces of a fixed number of lines or bytes, so that an
import program that stalls on big files can take them one at a time. A
double-byte character is never taken for a line end, the input file is never
changed, and a piece file is always either the old one or the whole new one.
A header line can start every piece.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The tarball: one folder holding bin/ and share/ as installed, for unpacking into /usr/local.
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" platform)
set(CPACK_PACKAGE_FILE_NAME vevidav-split-${PROJECT_VERSION}-${platform})

include(CPack)
