kelvor_add_objects(kelvor_memory
  ${CMAKE_CURRENT_LIST_DIR}/aligned_alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_alloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movement_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movement_rows_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movement_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movement_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replicate_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_kernel_table.cpp)

# The heap binding of the shipped library; tests link a counting heap instead.
kelvor_add_objects(kelvor_heap ${CMAKE_CURRENT_LIST_DIR}/heap.cpp)
