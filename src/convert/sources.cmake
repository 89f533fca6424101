# Type conversion, thresholds and absolute value.
kelvor_add_objects(kelvor_convert
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernel_table.cpp)

# The row loops of the kernels have run-time trip counts and possibly overlapping rows: the
# dynamic cost model lets the vectoriser handle both (-O2's default model refuses them).
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/convert_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threshold_kernels.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
