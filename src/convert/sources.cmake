# Type conversion, thresholds and absolute value.
kelvor_add_objects(kelvor_convert
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernel_table.cpp)

# The element loops of the baseline rows (the whole rows on processors other than x86) have
# run-time trip counts: the dynamic cost model lets the vectoriser take them (-O2's default
# model refuses them). (Every loop's start is aligned to 32 bytes: cmake/KelvorTargets.cmake.)
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/convert_rows_baseline.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
