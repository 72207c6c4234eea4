# The Debian package: cpack -G DEB in the build folder makes
# busgraf_<version>_<arch>.deb.

set(BUSGRAF_MAINTAINER "busgraf developers <busgraf@example.org>"
    CACHE STRING "Maintainer named in the package")
# There is no homepage yet; one set here goes into the package.
set(BUSGRAF_HOMEPAGE "" CACHE STRING "Homepage named in the package, if any")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busgraf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BUSGRAF_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# The extended description, in lines that Debian's tools keep within 80
# columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "busgraf charts, as text, who uses the system bus in each half of each"
       "cycle of one raster line of the VIC video chip of the Commodore 64, for"
       "the sprites and the badline that the user states, with the counts of the"
       "cycles left to the CPU. It charts the PAL 6569 and the NTSC 6567R8 and"
       "6567R56A, can mark the write cycles in which the chip keeps the CPU"
       "stopped, and prints the counts of every setting as CSV."
       "."
       "Its code mode reads 6510 assembler source as the C64 cross-assemblers"
       "write it and traces the instructions on the charted line, with the"
       "cycles the VIC steals; or runs the code, or a C64 program file, on a"
       "cycle-exact 6510 with its registers, flags and memory, and lists each"
       "instruction, or the bus cycle by cycle.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
if(BUSGRAF_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BUSGRAF_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BUSGRAF_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships manual pages and changelogs gzipped; the plain install keeps
# them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-docs.cmake)

# Debian's copyright file in its machine-readable form, the licence text
# from LICENSE, and the changelog of a native package, which the pre-build
# script compresses as it does the manual pages.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\n(Permission)" "\\1" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_LIST_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
