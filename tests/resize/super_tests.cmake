# The super-sampling driver and kernels.
kelvor_add_test(test_resize_super
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_super_checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_super_examples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_super_reference.cpp
  LIBS kelvor_resize_super kelvor_memory kelvor_frame)
