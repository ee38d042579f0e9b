# The Debian package: `cpack -G DEB` (scripts/package) packs everything the install
# rules install (every program, however many there are, and every file beside them)
# into ludora_<version>_amd64.deb, with its dependencies computed from the programs.

set(LUDORA_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/resources/package)
set(LUDORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ludora)

# Who answers for the package: DEBFULLNAME and DEBEMAIL, as for dch(1), else this.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(LUDORA_MAINTAINER_DEFAULT "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(LUDORA_MAINTAINER_DEFAULT "The Ludora developers <ludora@users.noreply.github.com>")
endif()
set(LUDORA_PACKAGE_MAINTAINER "${LUDORA_MAINTAINER_DEFAULT}" CACHE STRING "The package's Maintainer field")

# Debian's documentation of the package: the copyright notice and a changelog of
# the releases, compressed without a time stamp as Debian policy asks.
# The release day, not the day of the build, so the same sources give the same package.
execute_process(COMMAND date -u -R -d "${LUDORA_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE LUDORA_CHANGELOG_TIME OUTPUT_STRIP_TRAILING_WHITESPACE)
# The release note as a changelog entry: "  * " and lines of at most 80 columns.
string(REPLACE " " ";" words "${LUDORA_RELEASE_NOTE}")
set(LUDORA_CHANGELOG_ENTRY "")
set(line "  *")
foreach(word ${words})
  string(LENGTH "${line} ${word}" length)
  if(length GREATER 80)
    string(APPEND LUDORA_CHANGELOG_ENTRY "${line}\n")
    set(line "   ")
  endif()
  string(APPEND line " ${word}")
endforeach()
string(APPEND LUDORA_CHANGELOG_ENTRY "${line}")
configure_file(${LUDORA_PACKAGE_DIR}/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/package/changelog > ${PROJECT_BINARY_DIR}/package/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(ludora_package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${LUDORA_PACKAGE_DIR}/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${LUDORA_DOC_DIR})

set(CPACK_PACKAGE_NAME ludora)
set(CPACK_PACKAGE_VENDOR "The Ludora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LUDORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end for the Visual Pinball simulator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
# Only what the install rules name, as one package (no components): a program added
# with install(TARGETS ...) is packed like the first.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # ludora_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUDORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no program links but the package needs: the Qt plug-in for SVG (the
# icons). The libraries the programs link (SQLite, libgsf, Qt, xcb ...) are
# named by the shared-library scan (dpkg-shlibdeps). xdg-open shows the manual
# and opens links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
file(READ ${LUDORA_PACKAGE_DIR}/description LUDORA_PACKAGE_DESCRIPTION)
string(STRIP "${LUDORA_PACKAGE_DESCRIPTION}" LUDORA_PACKAGE_DESCRIPTION)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; cpack indents these lines and
# writes an empty one as " ." (a paragraph break).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${LUDORA_PACKAGE_DESCRIPTION}")
# Files 0644 and folders 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_GENERATOR DEB)

include(CPack)
