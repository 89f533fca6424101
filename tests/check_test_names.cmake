# Fails if a test name listed by CTest could change from build to build: a hexadecimal address
# (0x...), GoogleTest's dump of a parameter as raw bytes ("N-byte object <AB-CD ...>") or a run
# of hexadecimal byte pairs, or any character beyond letters, digits, underscores and the
# separators GoogleTest and CTest put between the parts of a name (/ . < >).
# Usage: cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -P check_test_names.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(bad 0)
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(REGEX REPLACE " \\(Disabled\\)$" "" name "${name}")
  math(EXPR count "${count} + 1")
  if(name MATCHES "0[xX][0-9a-fA-F]" OR name MATCHES "byte object" OR
     name MATCHES "[0-9A-Fa-f][0-9A-Fa-f]-[0-9A-Fa-f][0-9A-Fa-f]" OR
     NOT name MATCHES "^[A-Za-z0-9_./<>]+$")
    message(SEND_ERROR "test name not stable or not readable: ${name}")
    math(EXPR bad "${bad} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
if(NOT bad EQUAL 0)
  message(FATAL_ERROR "${bad} test names would change between builds or are not readable")
endif()
