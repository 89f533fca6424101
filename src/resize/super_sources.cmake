# kelvor_resize_super: the super-sampling driver, its plan and its row-accumulation kernels.
kelvor_add_objects(kelvor_resize_super
  ${CMAKE_CURRENT_LIST_DIR}/resize_super.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_rows.cpp)
