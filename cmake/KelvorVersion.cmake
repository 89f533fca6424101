# The one version of the project is the one given to project() in CMakeLists.txt. Everything that
# carries a version takes it from there: the SONAME, the DLL's version resource, the pkg-config
# and CMake package files, the macros of the public header, `kelvor --version`, the Debian
# packages and the Windows zips.
#
# The header's macros live in a generated header, kelvorfuncs_version.h, that kelvorfuncs.h
# includes; it is written to <build>/include, which every target of the build searches, and is
# installed next to kelvorfuncs.h.
foreach(_part MINOR PATCH)
  if(PROJECT_VERSION_${_part} GREATER 99)
    # KELVORFUNCS_VERSION packs the three numbers as MAJOR * 10000 + MINOR * 100 + PATCH.
    message(FATAL_ERROR "kelvorfuncs: version part ${_part} must stay below 100 (${PROJECT_VERSION})")
  endif()
endforeach()
set(KELVOR_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvorfuncs_version.h.in
               ${KELVOR_GENERATED_INCLUDE_DIR}/kelvorfuncs_version.h @ONLY)
include_directories(${KELVOR_GENERATED_INCLUDE_DIR})
