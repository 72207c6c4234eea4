# The Debian package: cpack -G DEB in the build folder makes
# busgraf_<version>_<arch>.deb.

set(BUSGRAF_MAINTAINER "busgraf developers <busgraf@example.org>"
    CACHE STRING "Maintainer named in the package")
set(BUSGRAF_HOMEPAGE "https://busgraf.example.org/" CACHE STRING "Homepage named in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busgraf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BUSGRAF_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "busgraf charts, as text, who uses the system bus in each half of each of the 63 cycles of one \
raster line of the VIC video chip, for the sprites and the badline that the user states.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BUSGRAF_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BUSGRAF_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships manual pages gzipped; the plain install keeps them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-manpages.cmake)

include(CPack)
