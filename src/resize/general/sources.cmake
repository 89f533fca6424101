# The general engine (nearest, linear, cubic) and its kernel table; appended to kelvor_resize by
# ../sources.cmake.
set(KELVOR_RESIZE_GENERAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/resize_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_passes_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_passes_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_passes_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_kernel_table.cpp)

# The passes' loops start on 32-byte boundaries. A scalar gather is a loop of 20 bytes; on a
# processor that runs loops from 64-byte lines of decoded instructions, one that crosses a line
# boundary ran 40 % slower (bench_resize nearest 8u and 16u baseline, AMD EPYC, 0.33 ms against
# 0.24 at x0.5), and which loops crossed one moved with unrelated changes elsewhere in the
# library. Aligned to 32 bytes, every loop below 32 bytes lies in one line.
set_source_files_properties(${KELVOR_RESIZE_GENERAL_SOURCES} PROPERTIES
  COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-falign-loops=32>")
