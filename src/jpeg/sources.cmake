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
