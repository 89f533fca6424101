# The one version, checked where it arrives: the header's macros, `kelvor --version` and, for
# the DLL, its version resource. (The SONAME, the pkg-config and CMake package files take
# PROJECT_VERSION directly.)
if(NOT KELVOR_BUILD_TESTS)
  return()
endif()
add_executable(test_version_macros ${CMAKE_CURRENT_LIST_DIR}/tests/version_macros.c)
set_target_properties(test_version_macros PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_definitions(test_version_macros PRIVATE EXPECT_MAJOR=${PROJECT_VERSION_MAJOR}
    EXPECT_MINOR=${PROJECT_VERSION_MINOR} EXPECT_PATCH=${PROJECT_VERSION_PATCH} EXPECT_STRING="${PROJECT_VERSION}")
target_compile_options(test_version_macros PRIVATE -Wall -Wextra -pedantic-errors)
target_link_libraries(test_version_macros PRIVATE kelvorfuncs)
add_test(NAME version_macros COMMAND test_version_macros)

string(REPLACE "." "\\." _version_regex "${PROJECT_VERSION}")
add_test(NAME kelvor_version COMMAND kelvor --version)
set_tests_properties(kelvor_version PROPERTIES PASS_REGULAR_EXPRESSION "^kelvor ${_version_regex}\r?\n$")

if(WIN32)
  add_test(NAME dll_version_resource
      COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:kelvorfuncs> -DVERSION=${PROJECT_VERSION}
              -P ${CMAKE_CURRENT_LIST_DIR}/tests/check_dll_version.cmake)
endif()
