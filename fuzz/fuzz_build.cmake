# The fuzzing build (-DKELVOR_FUZZ=ON, included by the top-level CMakeLists.txt before the
# subsystems): every object is built by clang with libFuzzer's coverage instrumentation and with
# AddressSanitizer and UndefinedBehaviorSanitizer, whose errors abort. The fuzz target itself is
# added once the subsystem targets exist.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KELVOR_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
if(KELVOR_SANITIZE OR KELVOR_TSAN)
  message(FATAL_ERROR "KELVOR_FUZZ brings its own sanitizers: leave KELVOR_SANITIZE and KELVOR_TSAN off")
endif()

set(KELVOR_FUZZ_SANITIZERS address,undefined,float-cast-overflow)
add_compile_options(-fsanitize=fuzzer-no-link,${KELVOR_FUZZ_SANITIZERS} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=${KELVOR_FUZZ_SANITIZERS} -fno-sanitize-recover=all)

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL include ${PROJECT_SOURCE_DIR}/fuzz/fuzz_target.cmake)
