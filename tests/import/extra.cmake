# The vpLauncher.dat record parser under libFuzzer (configure with
# -DLUDORA_FUZZ=ON and clang): build/tests/fuzz_datline -max_total_time=60
# The parser's own sources are built into the target so they carry coverage.
if(LUDORA_FUZZ)
  add_executable(fuzz_datline ${CMAKE_CURRENT_LIST_DIR}/fuzz_datline.cpp
    ${PROJECT_SOURCE_DIR}/src/import/vplauncherdat.cpp ${PROJECT_SOURCE_DIR}/src/catalogue/textfile.cpp)
  target_include_directories(fuzz_datline PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_datline PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_datline PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_datline PRIVATE ludora_common Qt6::Core)
endif()
