# `cpack -G DEB` in a build folder makes a Debian package of what `cmake --install` installs,
# with its dependencies computed from the libraries the program and the plug-in link
# (dpkg-shlibdeps). The package's documentation: the copyright file and the changelog.
set(SIGIL_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/sigilcraft)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/package/changelog
          > ${CMAKE_BINARY_DIR}/package/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/package/changelog
  COMMENT "Package changelog")
add_custom_target(sigil_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright
              ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${SIGIL_PACKAGE_DOC_DIR})
# The block bridge plug-in calls nothing of the C library (only the Blocks runtime), so the
# linker rightly leaves libc out of it.
if(SIGIL_BUILD_BLOCKBRIDGE)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/package/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME sigilcraft)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sigilcraft)
set(CPACK_PACKAGE_VENDOR "The Sigilcraft developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "icon designer that builds icon files for every platform")
set(CPACK_PACKAGE_DESCRIPTION
    "Sigilcraft designs icons and builds every platform's icon files from one
design: icns files and iconset folders, Windows ico files, phone and tablet
PNG sets, favicons and touch icons, single PNG or TIFF bitmaps, and custom
icons of folders, files and disks. Existing icon files can be inspected.
.
The sigilcraft command builds icons without a display, straight from a logo
picture if need be.")
set(CPACK_PACKAGE_CONTACT "The Sigilcraft developers <developers@sigilcraft.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://sigilcraft.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The labels' system font, drawn with on every machine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
include(CPack)
