# kelvor_resize_super: the super-sampling driver, its plan and its row-accumulation kernels, and
# the load-time choice of the vector passes, which the general engine (always linked with this
# half, as its front end calls the driver) shares.
kelvor_add_objects(kelvor_resize_super
  ${CMAKE_CURRENT_LIST_DIR}/resize_super.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/super_sample_halves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_vector.cpp)
