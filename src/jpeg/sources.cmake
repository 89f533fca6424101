# JPEG quantization tables and the forward and inverse 8x8 block steps.
kelvor_add_objects(kelvor_jpeg
  ${CMAKE_CURRENT_LIST_DIR}/quant_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fdct8x8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idct8x8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dct_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dct_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_kernel_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dct_quant.cpp)

kelvor_forwarding_sources(${CMAKE_CURRENT_LIST_DIR}/dct_quant.cpp)

# Each block step is one long stretch of vector code without branches. On x86_64 GCC's scheduling
# before register allocation, weighing register pressure, orders it better than the order of the
# source: the SSE2 steps took 1.42 and 1.25 instead of 1.46 and 1.36 ms for the 32400 blocks of
# a 1920x1080 image (bench/jpeg). The AVX2 forward step gained the same way (0.96 against 1.00
# ms) until its source was written in the order it should run; since then it is level with and
# without (0.90 against 0.89 ms). With the eight vector registers of 32-bit code the schedule is
# slower (the AVX2 steps 1.20 and 1.01 instead of 1.17 and 1.00 ms), so there it stays off.
if(KELVOR_X86_BUILD AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/dct_sse2.cpp ${CMAKE_CURRENT_LIST_DIR}/dct_avx2.cpp
               DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -fschedule-insns -fsched-pressure)
endif()
