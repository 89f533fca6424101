# Debian packages of a Linux build, made by CPack from the install components:
#   libkelvorfuncs1     component runtime: the shared library
#   libkelvorfuncs-dev  component dev: header, development link, CMake and pkg-config files,
#                       the HTML reference and CHANGELOG.md (as changelog.gz)
#   kelvor-tools        component tools: the kelvor tool and its manual page
# `cpack --config <build>/CPackConfig.cmake` (or scripts/release.sh) writes them. The build must be
# configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the library goes to the multiarch folder
# /usr/lib/<triplet> and the pkg-config file names it.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(KELVOR_DEB_RELEASE 1)
set(KELVOR_DEB_VERSION ${PROJECT_VERSION}-${KELVOR_DEB_RELEASE})
set(KELVOR_DEB_MAINTAINER "kelvorfuncs maintainers <maintainers@kelvorfuncs.example>")
# The build date (SOURCE_DATE_EPOCH when set, for a reproducible changelog), in Debian's form.
string(TIMESTAMP KELVOR_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Debian's architecture names for the five targets' Linux builds.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KELVOR_DEB_ARCH amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR
       (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  set(KELVOR_DEB_ARCH i386)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(KELVOR_DEB_ARCH arm64)
else()
  message(STATUS "kelvorfuncs: no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}; no packages")
  return()
endif()

# Packages install into /usr, where the loader finds the library: the tool needs no search path.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set_target_properties(kelvor PROPERTIES INSTALL_RPATH "")
endif()

# Every package carries its copyright file and a Debian changelog in /usr/share/doc/<package>.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
# The man page names the version it documents.
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvor.1.in ${PROJECT_BINARY_DIR}/packaging/kelvor.1 @ONLY)
find_program(KELVOR_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz ${PROJECT_BINARY_DIR}/packaging/kelvor.1.gz
           ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    # -n: no name or time stamp in the gzip header, so the same input gives the same bytes.
    COMMAND ${KELVOR_GZIP} -9nf -k changelog.Debian kelvor.1
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog
    COMMAND ${KELVOR_GZIP} -9nf changelog
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian ${PROJECT_BINARY_DIR}/packaging/kelvor.1
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging VERBATIM)
add_custom_target(kelvor_package_docs ALL
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz ${PROJECT_BINARY_DIR}/packaging/kelvor.1.gz
            ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

set(_packages runtime libkelvorfuncs${PROJECT_VERSION_MAJOR} dev libkelvorfuncs-dev tools kelvor-tools)
while(_packages)
  list(POP_FRONT _packages _component _package)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
endwhile()
# CHANGELOG.md, what changed for callers, under the name Debian gives an upstream changelog.
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkelvorfuncs-dev
        COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/packaging/kelvor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
# The HTML reference, when the docs target has run (scripts/release.sh builds it first).
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkelvorfuncs-dev
        COMPONENT dev OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorfuncs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVOR_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Only these three: the Python package and anything else without a component stay out.
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVOR_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELVOR_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVOR_DEB_MAINTAINER}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkelvorfuncs${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "image-processing and JPEG-block primitives (shared library)
kelvorfuncs is a shared library of 42 plain C functions: aligned images,
copy, fill and border replication, saturating scaled arithmetic, type
conversion, thresholds, statistics, histograms, an integer-kernel filter,
resize by nearest, linear, cubic and super-sampling interpolation, JPEG
quantization tables and 8x8 forward and inverse DCT blocks. Results are
bit-exact on every processor.
.
This package contains the shared library.")
# The shlibs file maps the SONAME to this package (>= this version: exports are only added
# within one major version), and the ldconfig trigger refreshes the loader's cache.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkelvorfuncs-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libkelvorfuncs${PROJECT_VERSION_MAJOR} (= ${KELVOR_DEB_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "image-processing and JPEG-block primitives (development files)
kelvorfuncs is a shared library of 42 plain C functions for images and JPEG
blocks with bit-exact results.
.
This package contains the C header (C99 and C++), the development link, the
CMake package (find_package(kelvorfuncs)), the pkg-config file and the HTML
reference of every function.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kelvor-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command-line image tool on the kelvorfuncs library
kelvor resizes, filters, thresholds and compares Netpbm images, prints their
statistics, draws a test chart, and encodes and decodes JPEG files (baseline,
extended sequential and progressive), every image operation going through the
kelvorfuncs library.")

# The run-time dependencies are read from the stripped binaries when CPack runs
# (packaging/deb_depends.cmake): the same for a native and a cross build, where Debian's
# dpkg-shlibdeps would need the target architecture's C library installed as a package.
set(KELVOR_DEB_LIBRARY_PACKAGE "libkelvorfuncs${PROJECT_VERSION_MAJOR} (= ${KELVOR_DEB_VERSION})")
set(KELVOR_DEB_CXX_MAJOR ${CMAKE_CXX_COMPILER_VERSION})
string(REGEX REPLACE "\\..*" "" KELVOR_DEB_CXX_MAJOR "${KELVOR_DEB_CXX_MAJOR}")
set(KELVOR_DEB_READELF ${CMAKE_READELF})
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb_depends.cmake.in ${PROJECT_BINARY_DIR}/packaging/deb_depends.cmake.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/deb_depends.cmake
     INPUT ${PROJECT_BINARY_DIR}/packaging/deb_depends.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/deb_depends.cmake)

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "Shared library")
cpack_add_component(dev DISPLAY_NAME "Development files" DEPENDS runtime)
cpack_add_component(tools DISPLAY_NAME "The kelvor tool" DEPENDS runtime)
