# Dispatch machinery that the unit tests exercise on synthetic tables.
kelvor_add_objects(kelvor_frame
  ${CMAKE_CURRENT_LIST_DIR}/cpu_detect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cpu_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isa_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binder.cpp)

# The real table, the 42 entries and the load hook: only in the shipped library (and in the test
# that checks the binding), since they need every implementation.
set(KELVOR_EXPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_install.cpp)
if(WIN32)
  list(APPEND KELVOR_EXPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_windows.cpp)
else()
  list(APPEND KELVOR_EXPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_linux.cpp)
endif()
