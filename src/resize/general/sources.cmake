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
