# Windows DLL builds: the import library for Microsoft's linker (kelvorfuncs.lib, from the .def
# by llvm-dlltool), the release zip (target windows_zip) and the tests of both import libraries:
# each links a C program that imports the DLL (lld-link against kelvorfuncs.lib, MinGW's linker
# against libkelvorfuncs.dll.a) and runs it under the build's emulator (Wine).
if(NOT WIN32 OR NOT TARGET kelvorfuncs)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KELVOR_WINDOWS_NAME win64)
  set(_dlltool_machine i386:x86-64)
  set(_lib_arch x86-64)
  set(_clang_target x86_64-pc-windows-msvc)
  set(_lld_machine x64)
  set(_entry kelvorConsumerStart)
else()
  set(KELVOR_WINDOWS_NAME win32)
  set(_dlltool_machine i386)
  set(_lib_arch i386)
  set(_clang_target i686-pc-windows-msvc)
  set(_lld_machine x86)
  # Symbols of 32-bit x86 cdecl functions carry a leading underscore.
  set(_entry _kelvorConsumerStart)
endif()

find_program(KELVOR_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(NOT KELVOR_LLVM_DLLTOOL)
  message(STATUS "kelvorfuncs: llvm-dlltool not found; no kelvorfuncs.lib and no Windows zip (Debian: apt-get install llvm)")
  return()
endif()

# The .def lists every export with its ordinal; llvm-dlltool writes a short import member per
# export with the ordinal as its hint, and on 32-bit x86 names the symbol with the cdecl
# underscore while importing the name without it (as Microsoft's own import libraries do).
set(KELVOR_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/kelvorfuncs.lib)
add_custom_command(OUTPUT ${KELVOR_MSVC_IMPORT_LIBRARY}
    COMMAND ${KELVOR_LLVM_DLLTOOL} -m ${_dlltool_machine} -d ${PROJECT_BINARY_DIR}/kelvorfuncs.def
            -l ${KELVOR_MSVC_IMPORT_LIBRARY}
    DEPENDS ${PROJECT_BINARY_DIR}/kelvorfuncs.def
    COMMENT "Import library for Microsoft's linker: kelvorfuncs.lib" VERBATIM)
add_custom_target(kelvorfuncs_msvc_import_library ALL DEPENDS ${KELVOR_MSVC_IMPORT_LIBRARY})
install(FILES ${KELVOR_MSVC_IMPORT_LIBRARY} ${PROJECT_BINARY_DIR}/kelvorfuncs.def
        DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

# The zip: <build>/packages/kelvorfuncs-<version>-<win32|win64>.zip (packaging/make-windows-zip.cmake).
set(KELVOR_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/packages/kelvorfuncs-${PROJECT_VERSION}-${KELVOR_WINDOWS_NAME}.zip)
set(_zip_depends kelvorfuncs kelvorfuncs_msvc_import_library)
if(TARGET docs)
  list(APPEND _zip_depends docs)
endif()
add_custom_target(windows_zip
    COMMAND ${CMAKE_COMMAND} -DZIP=${KELVOR_WINDOWS_ZIP}
            -DDLL=$<TARGET_FILE:kelvorfuncs> -DMINGW_LIB=$<TARGET_LINKER_FILE:kelvorfuncs>
            -DMSVC_LIB=${KELVOR_MSVC_IMPORT_LIBRARY} -DDEF=${PROJECT_BINARY_DIR}/kelvorfuncs.def
            -DHEADERS=${PROJECT_SOURCE_DIR}/include/kelvorfuncs.h|${KELVOR_GENERATED_INCLUDE_DIR}/kelvorfuncs_version.h
            -DHTML=${PROJECT_BINARY_DIR}/docs/html -DSOURCE=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION} -DNAME=${KELVOR_WINDOWS_NAME}
            -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-zip.cmake
    DEPENDS ${_zip_depends} VERBATIM)

if(NOT KELVOR_BUILD_TESTS)
  return()
endif()

add_test(NAME msvc_import_library
    COMMAND ${CMAKE_COMMAND} -E env PYTHONDONTWRITEBYTECODE=1
            python3 ${CMAKE_CURRENT_LIST_DIR}/tests/check_import_library.py ${KELVOR_MSVC_IMPORT_LIBRARY}
            ${PROJECT_BINARY_DIR}/kelvorfuncs.def ${_lib_arch})

# What the consumer prints: the results of a super-sampling resize, a filter and a maximum, and
# the status of a call with a null source.
set(_consumer_output
    "kelvorfuncs ${PROJECT_VERSION}: super 0: 10 18 42 50, filter 0: 14 46, max 0: 50, null source -8[\r\n]")

# MinGW's linker and libkelvorfuncs.dll.a (what linking the target kelvorfuncs uses), no C
# run-time library: the consumer's own entry point, KERNEL32 from the default libraries.
add_executable(import_consumer_mingw ${CMAKE_CURRENT_LIST_DIR}/tests/import_consumer.c)
set_target_properties(import_consumer_mingw PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_compile_options(import_consumer_mingw PRIVATE -ffreestanding -Wall -Wextra)
target_link_options(import_consumer_mingw PRIVATE -nostdlib -nostartfiles -Wl,-e,${_entry})
target_link_libraries(import_consumer_mingw PRIVATE kelvorfuncs kernel32)
add_test(NAME import_library_mingw COMMAND import_consumer_mingw)
set_tests_properties(import_library_mingw PROPERTIES PASS_REGULAR_EXPRESSION "${_consumer_output}")

# Microsoft's linker interface: clang in its MSVC mode compiles, lld-link links against
# kelvorfuncs.lib and a KERNEL32 import library made here from three names, so no file of
# Microsoft's is needed.
find_program(KELVOR_CLANG NAMES clang clang-16 clang-15 clang-14)
find_program(KELVOR_LLD_LINK NAMES lld-link lld-link-16 lld-link-15 lld-link-14)
if(NOT KELVOR_CLANG OR NOT KELVOR_LLD_LINK)
  message(STATUS "kelvorfuncs: clang or lld-link not found; kelvorfuncs.lib is not linked in a test (Debian: apt-get install clang lld)")
  return()
endif()
set(_msvc_dir ${PROJECT_BINARY_DIR}/packaging/msvc-consumer)
file(MAKE_DIRECTORY ${_msvc_dir})
if(KELVOR_WINDOWS_NAME STREQUAL "win32")
  # __stdcall names: the symbol carries @<argument bytes>, the DLL's export name does not (-k).
  file(WRITE ${_msvc_dir}/kernel32.def "LIBRARY KERNEL32.dll\nEXPORTS\n    GetStdHandle@4\n    WriteFile@20\n    ExitProcess@4\n")
else()
  file(WRITE ${_msvc_dir}/kernel32.def "LIBRARY KERNEL32.dll\nEXPORTS\n    GetStdHandle\n    WriteFile\n    ExitProcess\n")
endif()
set(_consumer_exe ${PROJECT_BINARY_DIR}/import_consumer_msvc.exe)
add_custom_command(OUTPUT ${_consumer_exe}
    COMMAND ${KELVOR_LLVM_DLLTOOL} -m ${_dlltool_machine} -k -d ${_msvc_dir}/kernel32.def -l ${_msvc_dir}/kernel32.lib
    COMMAND ${KELVOR_CLANG} --target=${_clang_target} -std=c99 -ffreestanding -fno-builtin -O1 -Wall -Wextra
            -I${PROJECT_SOURCE_DIR}/include -I${KELVOR_GENERATED_INCLUDE_DIR}
            -c ${CMAKE_CURRENT_LIST_DIR}/tests/import_consumer.c -o ${_msvc_dir}/import_consumer.obj
    COMMAND ${KELVOR_LLD_LINK} /nologo /machine:${_lld_machine} /subsystem:console /entry:kelvorConsumerStart
            /nodefaultlib /out:${_consumer_exe} ${_msvc_dir}/import_consumer.obj
            ${KELVOR_MSVC_IMPORT_LIBRARY} ${_msvc_dir}/kernel32.lib
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/import_consumer.c ${KELVOR_MSVC_IMPORT_LIBRARY}
            ${PROJECT_SOURCE_DIR}/include/kelvorfuncs.h
    COMMENT "lld-link: import_consumer_msvc.exe against kelvorfuncs.lib" VERBATIM)
add_custom_target(import_consumer_msvc ALL DEPENDS ${_consumer_exe})
add_test(NAME import_library_msvc COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${_consumer_exe})
set_tests_properties(import_library_msvc PROPERTIES PASS_REGULAR_EXPRESSION "${_consumer_output}")
