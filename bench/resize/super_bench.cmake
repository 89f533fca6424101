# The super-sampling resize.
kelvor_add_bench(bench_resize_super SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_super.cpp
  LIBS kelvor_resize_super kelvor_memory)
