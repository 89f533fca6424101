# The resize front end (both exports), the general engine with its nearest, linear and cubic
# kernels, and the subsystem's kernel tables (resize_kernel_table.cpp, which also installs the
# super-sampling half's table).
kelvor_add_objects(kelvor_resize
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_general.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_lanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic_ssse3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_kernel_table.cpp)
