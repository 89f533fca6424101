# The shipped shared library: every subsystem, the real dispatch table, the export entries and
# the load hook. It exports exactly the names of src/frame/exports.inc.
set(KELVOR_EXPORTS_LIST ${PROJECT_SOURCE_DIR}/src/frame/exports.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELVOR_EXPORTS_LIST})
file(STRINGS ${KELVOR_EXPORTS_LIST} _export_lines REGEX "^NUQI_EXPORT\\(")
set(KELVOR_EXPORT_NAMES "")
set(_def_lines "")
foreach(_line IN LISTS _export_lines)
  string(REGEX REPLACE "^NUQI_EXPORT\\( *([0-9]+), *([0-9]+), *([A-Za-z0-9_]+),.*" "\\1;\\2;\\3" _fields "${_line}")
  list(GET _fields 1 _ordinal)
  list(GET _fields 2 _name)
  list(APPEND KELVOR_EXPORT_NAMES ${_name})
  string(APPEND _def_lines "    ${_name} @${_ordinal}\n")
endforeach()
list(LENGTH KELVOR_EXPORT_NAMES _export_count)
if(NOT _export_count EQUAL 42)
  message(FATAL_ERROR "exports.inc lists ${_export_count} exports, expected 42")
endif()

# Anonymous version script: a named node would add a version symbol and suffixes.
string(REPLACE ";" ";\n    " _global "${KELVOR_EXPORT_NAMES}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kelvorfuncs.map
     CONTENT "{\n  global:\n    ${_global};\n  local: *;\n};\n" @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kelvorfuncs.def
     CONTENT "LIBRARY kelvorfuncs.dll\nEXPORTS\n${_def_lines}" @ONLY)

# Every subsystem is part of the library: a missing one is a broken tree, not a smaller build.
foreach(_sub IN LISTS KELVOR_SUBSYSTEMS)
  if(NOT TARGET ${_sub})
    message(FATAL_ERROR "kelvorfuncs: the subsystem target ${_sub} is missing")
  endif()
endforeach()

kelvor_add_objects(kelvor_exports ${KELVOR_EXPORT_SOURCES})
# The entries must stay single jumps whatever the configuration.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/frame/export_entries.cpp
    PROPERTIES COMPILE_OPTIONS "-O2")
if(NOT WIN32)
  # The entries' debug information describes the binary interface: the 42 signatures and the
  # records they take. The ABI check of abi/ reads it; -g changes no generated code, and the
  # Debian packages are stripped.
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/frame/export_entries.cpp APPEND PROPERTY COMPILE_OPTIONS -g)
endif()
kelvor_forwarding_sources(${PROJECT_SOURCE_DIR}/src/frame/export_entries.cpp)

set(_objects "")
foreach(_sub IN LISTS KELVOR_SUBSYSTEMS ITEMS kelvor_heap kelvor_exports)
  list(APPEND _objects $<TARGET_OBJECTS:${_sub}>)
endforeach()
add_library(kelvorfuncs SHARED ${_objects})
add_library(kelvorfuncs::kelvorfuncs ALIAS kelvorfuncs)
target_include_directories(kelvorfuncs PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<BUILD_INTERFACE:${KELVOR_GENERATED_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(kelvorfuncs PROPERTIES VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR} LINK_DEPENDS ${PROJECT_BINARY_DIR}/kelvorfuncs.map)
if(WIN32)
  set_target_properties(kelvorfuncs PROPERTIES PREFIX "" RUNTIME_OUTPUT_NAME kelvorfuncs)
  # The version resource: what Explorer's properties and GetFileVersionInfo show.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvorfuncs.rc.in ${PROJECT_BINARY_DIR}/kelvorfuncs.rc @ONLY)
  target_sources(kelvorfuncs PRIVATE ${PROJECT_BINARY_DIR}/kelvorfuncs.def ${PROJECT_BINARY_DIR}/kelvorfuncs.rc)
  target_link_options(kelvorfuncs PRIVATE -static)
else()
  target_link_options(kelvorfuncs PRIVATE
      "LINKER:--version-script=${PROJECT_BINARY_DIR}/kelvorfuncs.map" "LINKER:--no-undefined")
endif()

include(CMakePackageConfigHelpers)
# Install components, one per Debian package (packaging/): runtime (the shared library or the
# DLL), dev (header, development link, import library, CMake and pkg-config files) and tools.
install(TARGETS kelvorfuncs EXPORT kelvorfuncsTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/include/kelvorfuncs.h ${KELVOR_GENERATED_INCLUDE_DIR}/kelvorfuncs_version.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT kelvorfuncsTargets NAMESPACE kelvorfuncs::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvorfuncs COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kelvorfuncsConfig.cmake.in
    ${PROJECT_BINARY_DIR}/kelvorfuncsConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvorfuncs)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelvorfuncsConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelvorfuncsConfig.cmake
    ${PROJECT_BINARY_DIR}/kelvorfuncsConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelvorfuncs COMPONENT dev)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvorfuncs.pc.in ${PROJECT_BINARY_DIR}/kelvorfuncs.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvorfuncs.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

