# The resize front end (both exports) and the general engine with its nearest, linear and
# cubic kernels.
kelvor_add_objects(kelvor_resize
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_general.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_nearest_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_linear_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_lanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_cubic_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_kernel_table.cpp)
