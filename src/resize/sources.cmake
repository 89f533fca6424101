# Two object libraries: the general engine with the front end (kelvor_resize) and the
# super-sampling driver and kernels (kelvor_resize_super). Each half lists its own sources.
include(${CMAKE_CURRENT_LIST_DIR}/general_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/super_sources.cmake)
