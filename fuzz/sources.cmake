# The fuzz harness: one driver per family of exports, the guarded operands, the fuzz heap.
# Shared by the libFuzzer target (fuzz/CMakeLists.txt) and the corpus replay test
# (tests/robustness/CMakeLists.txt).
set(KELVOR_FUZZ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_exports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guarded_operand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_jpeg.cpp)

# Every implementation plus the export entries and the load hook, so the harness calls the
# exported nuqi... names; the fuzz heap takes the place of the library's heap binding.
set(KELVOR_FUZZ_OBJECTS "")
foreach(_sub IN LISTS KELVOR_SUBSYSTEMS ITEMS kelvor_exports)
  list(APPEND KELVOR_FUZZ_OBJECTS $<TARGET_OBJECTS:${_sub}>)
endforeach()

function(kelvor_fuzz_settings target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/include
      ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${KELVOR_WARNINGS} ${KELVOR_FP_FLAGS})
endfunction()
