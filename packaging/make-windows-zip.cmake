# Writes the Windows zip of one DLL build (cmake -P, from the target windows_zip):
#   kelvorfuncs-<version>-<win32|win64>/
#     bin/kelvorfuncs.dll
#     lib/kelvorfuncs.lib          import library for Microsoft's linker (link.exe, lld-link)
#     lib/libkelvorfuncs.dll.a     import library for MinGW
#     lib/kelvorfuncs.def          module definition: the 42 names and their ordinals
#     include/kelvorfuncs.h, include/kelvorfuncs_version.h
#     doc/html/                    the reference (when the docs target ran)
#     LICENSE, CHANGELOG.md, README.txt
foreach(_var ZIP DLL MINGW_LIB MSVC_LIB DEF HEADERS HTML SOURCE VERSION NAME)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "make-windows-zip.cmake: -D${_var}= is missing")
  endif()
endforeach()
string(REPLACE "|" ";" HEADERS "${HEADERS}")
get_filename_component(_out_dir "${ZIP}" DIRECTORY)
set(_top kelvorfuncs-${VERSION}-${NAME})
set(_stage ${_out_dir}/zip-stage)
file(REMOVE_RECURSE ${_stage})
file(MAKE_DIRECTORY ${_stage}/${_top}/bin ${_stage}/${_top}/lib ${_stage}/${_top}/include ${_stage}/${_top}/doc)
file(COPY ${DLL} DESTINATION ${_stage}/${_top}/bin)
file(COPY ${MSVC_LIB} ${MINGW_LIB} ${DEF} DESTINATION ${_stage}/${_top}/lib)
file(COPY ${HEADERS} DESTINATION ${_stage}/${_top}/include)
if(NOT IS_DIRECTORY ${HTML})
  message(FATAL_ERROR "make-windows-zip.cmake: no reference in ${HTML} (build the docs target)")
endif()
file(COPY ${HTML} DESTINATION ${_stage}/${_top}/doc)
file(COPY ${SOURCE}/LICENSE ${SOURCE}/CHANGELOG.md DESTINATION ${_stage}/${_top})
file(WRITE ${_stage}/${_top}/README.txt
"kelvorfuncs ${VERSION} for ${NAME}

bin/kelvorfuncs.dll        the library: put it next to your program or on PATH
include/                   kelvorfuncs.h (C99 and C++) and kelvorfuncs_version.h
lib/kelvorfuncs.lib        import library for Microsoft's linker:
                             cl /I include app.c lib\\kelvorfuncs.lib
lib/libkelvorfuncs.dll.a   import library for MinGW:
                             gcc -I include app.c -L lib -lkelvorfuncs
lib/kelvorfuncs.def        the 42 exports with their ordinals
doc/html/index.html        the reference of every function
")
file(REMOVE ${ZIP})
# Entries in a fixed order with one time stamp, so the same files give the same zip.
file(GLOB_RECURSE _files RELATIVE ${_stage} ${_stage}/*)
list(SORT _files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2000-01-01 00:00:00Z" -- ${_files}
                WORKING_DIRECTORY ${_stage} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "make-windows-zip.cmake: writing ${ZIP} failed")
endif()
file(REMOVE_RECURSE ${_stage})
message(STATUS "Windows zip: ${ZIP}")
