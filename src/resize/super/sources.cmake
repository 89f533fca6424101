# kelvor_resize_super: the super-sampling driver, its plan, its row-accumulation kernels and its
# kernel table.
kelvor_add_objects(kelvor_resize_super
  ${CMAKE_CURRENT_LIST_DIR}/resize_super.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_halves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_halves_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_halves_neon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_kernel_table.cpp)
