# The Python package kelvorfuncs (python/kelvorfuncs): installed for Debian's interpreter with a
# copy of the library inside the package directory, and tested with pytest against the library
# of this build.
if(NOT TARGET kelvorfuncs OR CMAKE_CROSSCOMPILING)
  return()  # a host interpreter cannot load a cross-compiled library
endif()

set(KELVOR_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter the package is installed for and tested with")
set(_python_version "3")
if(EXISTS ${KELVOR_PYTHON})
  execute_process(COMMAND ${KELVOR_PYTHON} -c "import sys; print('%d.%d' % sys.version_info[:2])"
                  OUTPUT_VARIABLE _python_version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# Debian's interpreter looks in <prefix>/lib/python3.X/dist-packages for prefix /usr/local.
set(KELVOR_PYTHON_INSTALL_DIR lib/python${_python_version}/dist-packages CACHE PATH
    "Where the Python package is installed, relative to the install prefix")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/kelvorfuncs DESTINATION ${KELVOR_PYTHON_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
# The copy next to the package is found before the system loader is asked, so the package works
# right after the install, without ldconfig or LD_LIBRARY_PATH.
install(FILES $<TARGET_FILE:kelvorfuncs> DESTINATION ${KELVOR_PYTHON_INSTALL_DIR}/kelvorfuncs
        RENAME libkelvorfuncs.so.1)

# Instrumented libraries need their sanitizer runtime loaded before the interpreter starts.
if(KELVOR_BUILD_TESTS AND NOT KELVOR_SANITIZE AND NOT KELVOR_TSAN AND NOT KELVOR_FUZZ)
  if(EXISTS ${KELVOR_PYTHON})
    add_test(NAME python_package
        COMMAND ${CMAKE_COMMAND} -E env KELVORFUNCS_LIBRARY=$<TARGET_FILE:kelvorfuncs> PYTHONDONTWRITEBYTECODE=1
                ${KELVOR_PYTHON} ${PROJECT_SOURCE_DIR}/tests/python/run_tests.py)
    # 77: numpy or pytest is missing (the script says which).
    set_tests_properties(python_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  else()
    message(STATUS "kelvorfuncs: ${KELVOR_PYTHON} not found; the Python package is not tested")
  endif()
endif()
