# Two object libraries, one per folder: kelvor_resize holds the front end (resize.cpp: both
# exports, the general engine's entry and the subsystem's kernel-table install) with the general
# engine (general/), and
# kelvor_resize_super the super-sampling engine (super/).
include(${CMAKE_CURRENT_LIST_DIR}/general/sources.cmake)
kelvor_add_objects(kelvor_resize
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${KELVOR_RESIZE_GENERAL_SOURCES})
include(${CMAKE_CURRENT_LIST_DIR}/super/sources.cmake)
