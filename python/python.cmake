# The Python package kelvorfuncs: assembled in <build>/python/kelvorfuncs (the sources of
# python/kelvorfuncs, _version.py with the project version, the compiled extension _native and a
# copy of the library), tested there with pytest, installed for Debian's interpreter, and taken
# as it is by setup.py for the wheel.
if(NOT TARGET kelvorfuncs OR CMAKE_CROSSCOMPILING)
  return()  # a host interpreter cannot load a cross-compiled library
endif()
# Instrumented builds would need their sanitizer runtime loaded before the interpreter starts.
if(KELVOR_SANITIZE OR KELVOR_TSAN OR KELVOR_FUZZ)
  return()
endif()
# Under an emulator (the processor-model builds) the interpreter would still run natively.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

set(KELVOR_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter the package is built for and tested with")
option(KELVOR_PYTHON_PACKAGE "Build the Python package (needs pybind11 and numpy's headers)" ON)
if(NOT KELVOR_PYTHON_PACKAGE)
  return()
endif()
if(NOT EXISTS ${KELVOR_PYTHON})
  message(STATUS "kelvorfuncs: ${KELVOR_PYTHON} not found; no Python package")
  return()
endif()
execute_process(COMMAND ${KELVOR_PYTHON} -c "import sys, numpy; print('%d.%d' % sys.version_info[:2]); print(numpy.get_include())"
                OUTPUT_VARIABLE _python_info OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _python_rc ERROR_QUIET)
if(NOT _python_rc EQUAL 0)
  message(STATUS "kelvorfuncs: ${KELVOR_PYTHON} has no numpy; no Python package")
  return()
endif()
string(REPLACE "\n" ";" _python_info "${_python_info}")
list(GET _python_info 0 _python_version)
list(GET _python_info 1 _numpy_include)

set(Python_EXECUTABLE ${KELVOR_PYTHON})
# pybind11 asks for the interpreter's headers as REQUIRED: they are looked for quietly first.
find_package(Python 3.6 COMPONENTS Interpreter Development QUIET)
if(NOT Python_Development_FOUND)
  message(STATUS "kelvorfuncs: no headers for ${KELVOR_PYTHON} (Debian: python3-dev); no Python package")
  return()
endif()
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG QUIET)
if(NOT pybind11_FOUND)
  message(STATUS "kelvorfuncs: pybind11 not found (Debian: python3-pybind11); no Python package")
  return()
endif()

set(KELVOR_PYTHON_PACKAGE_DIR ${PROJECT_BINARY_DIR}/python/kelvorfuncs)
file(MAKE_DIRECTORY ${KELVOR_PYTHON_PACKAGE_DIR})
# The sources are linked, not copied, so an edit is live in the assembled package at once.
file(GLOB _package_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/kelvorfuncs/*.py
     ${PROJECT_SOURCE_DIR}/python/kelvorfuncs/*.pyi ${PROJECT_SOURCE_DIR}/python/kelvorfuncs/py.typed)
foreach(_file IN LISTS _package_files)
  get_filename_component(_name ${_file} NAME)
  file(CREATE_LINK ${_file} ${KELVOR_PYTHON_PACKAGE_DIR}/${_name} SYMBOLIC)
endforeach()
# The one version number: the project's.
file(CONFIGURE OUTPUT ${KELVOR_PYTHON_PACKAGE_DIR}/_version.py
     CONTENT "# Written by CMake from the project version.\n__version__ = \"${PROJECT_VERSION}\"\n")

pybind11_add_module(kelvorfuncs_native MODULE ${PROJECT_SOURCE_DIR}/python/native/native.cpp)
# The extension calls the library through the addresses the package's loader gives it, so it
# takes only the header's declarations and links nothing of the library.
target_include_directories(kelvorfuncs_native PRIVATE ${PROJECT_SOURCE_DIR}/include ${_numpy_include})
set_target_properties(kelvorfuncs_native PROPERTIES OUTPUT_NAME _native
    LIBRARY_OUTPUT_DIRECTORY ${KELVOR_PYTHON_PACKAGE_DIR})
add_custom_command(TARGET kelvorfuncs_native POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:kelvorfuncs> ${KELVOR_PYTHON_PACKAGE_DIR}/libkelvorfuncs.so.1
    COMMENT "kelvorfuncs: library copy inside the Python package")
add_dependencies(kelvorfuncs_native kelvorfuncs)
add_custom_target(python_package ALL DEPENDS kelvorfuncs_native)

# Debian's interpreter looks in <prefix>/lib/python3.X/dist-packages for prefix /usr/local.
set(KELVOR_PYTHON_INSTALL_DIR lib/python${_python_version}/dist-packages CACHE PATH
    "Where the Python package is installed, relative to the install prefix")
set(_install_dir ${KELVOR_PYTHON_INSTALL_DIR}/kelvorfuncs)
install(FILES ${_package_files} ${KELVOR_PYTHON_PACKAGE_DIR}/_version.py DESTINATION ${_install_dir})
install(TARGETS kelvorfuncs_native LIBRARY DESTINATION ${_install_dir})
# The copy next to the package is found before the system loader is asked, so the package works
# right after the install, without ldconfig or LD_LIBRARY_PATH.
install(FILES $<TARGET_FILE:kelvorfuncs> DESTINATION ${_install_dir} RENAME libkelvorfuncs.so.1)

if(KELVOR_BUILD_TESTS)
  add_test(NAME python_package
      COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PROJECT_BINARY_DIR}/python PYTHONDONTWRITEBYTECODE=1
              ${KELVOR_PYTHON} ${PROJECT_SOURCE_DIR}/tests/python/run_tests.py)
  # 77: numpy or pytest is missing (the script says which).
  set_tests_properties(python_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  # The wheel and pip installs into fresh virtual environments, built in a folder of this build
  # with the default options whatever this build's are: so only the default build runs it.
  if(KELVOR_AVX2)
    add_test(NAME python_install
        COMMAND ${PROJECT_SOURCE_DIR}/python/check-install.sh ${PROJECT_BINARY_DIR}/python-install ${PROJECT_VERSION})
    set_tests_properties(python_install PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  endif()
endif()
