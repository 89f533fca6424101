# The ThreadSanitizer build (-DKELVOR_TSAN=ON, included by the top-level CMakeLists.txt before the
# subsystems): every object and test is built with -fsanitize=thread, so the concurrency test sees
# every access the exports make. The library binds only its generic variant at load, so there is no
# instruction-set variant to turn off here. The large-image test is left out of this build.
if(KELVOR_SANITIZE OR KELVOR_FUZZ)
  message(FATAL_ERROR "KELVOR_TSAN cannot be combined with KELVOR_SANITIZE or KELVOR_FUZZ")
endif()
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=thread)
