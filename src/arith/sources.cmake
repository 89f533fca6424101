# Scaled integer arithmetic and division.
kelvor_add_objects(kelvor_arith
  ${CMAKE_CURRENT_LIST_DIR}/scaled_arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scaled_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/division.cpp
  ${CMAKE_CURRENT_LIST_DIR}/division_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/division_rows_baseline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/division_rows_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/division_rows_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arith_kernel_table.cpp)
