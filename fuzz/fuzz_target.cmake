# The libFuzzer target: every export, driven from the fuzz input (see NOTES.md). Included at the
# end of the top-level directory (fuzz_build.cmake defers it), once the subsystem targets exist.
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)

add_executable(fuzz_exports ${KELVOR_FUZZ_SOURCES} ${KELVOR_FUZZ_OBJECTS})
kelvor_fuzz_settings(fuzz_exports)
target_link_options(fuzz_exports PRIVATE -fsanitize=fuzzer)
# Coverage guides the fuzzer through the library; in the harness's own loops (references,
# snapshots) it would only slow every input down. The sanitizers stay on.
target_compile_options(fuzz_exports PRIVATE -fno-sanitize=fuzzer-no-link)
