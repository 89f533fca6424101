# The HTML reference of include/kelvorfuncs.h: target "docs" writes <build>/docs/html/index.html.
# Doxygen runs with WARN_AS_ERROR = FAIL_ON_WARNINGS, and the test doxygen_reference runs it
# again into its own folder, so a header change that leaves an export undocumented fails CI.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "kelvorfuncs: doxygen not found; no docs target (Debian: apt-get install doxygen)")
  return()
endif()

set(KELVOR_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)
add_custom_target(docs
    COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/docs/Doxyfile
    DEPENDS ${PROJECT_SOURCE_DIR}/include/kelvorfuncs.h ${KELVOR_GENERATED_INCLUDE_DIR}/kelvorfuncs_version.h
            ${PROJECT_SOURCE_DIR}/docs/mainpage.md
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs
    COMMENT "Doxygen reference: ${PROJECT_BINARY_DIR}/docs/html/index.html"
    VERBATIM)

if(KELVOR_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  set(KELVOR_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs-check)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/docs-check/Doxyfile @ONLY)
  add_test(NAME doxygen_reference COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/docs-check/Doxyfile
           WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs-check)
endif()
