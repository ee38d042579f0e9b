# Fuzz targets. With -DLUDORA_FUZZ=ON (clang) each is a libFuzzer program and
# the libraries it reads with carry coverage and the address and undefined-
# behaviour sanitizers; scripts/fuzz builds and runs them. Without the option
# each target is an ordinary program that replays its corpus folder
# tests/fuzz/corpus/<target>/, and CTest runs it on every build.

set(ludora_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})

if(LUDORA_FUZZ)
  target_compile_options(ludora_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(ludora_common INTERFACE -fsanitize=address,undefined)
endif()

# ludora_fuzz_target(NAME SOURCE LIBS <libraries>)
function(ludora_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(target fuzz_${name})
  if(LUDORA_FUZZ)
    add_executable(${target} ${source})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${source} ${ludora_fuzz_dir}/fuzzreplay.cpp)
    add_test(NAME ${target}_corpus COMMAND ${target} ${ludora_fuzz_dir}/corpus/${name})
    set_tests_properties(${target}_corpus PROPERTIES ENVIRONMENT "${LUDORA_TEST_ENV}" TIMEOUT 120)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ludora_common ${ARG_LIBS})
endfunction()

# The record parser's target lives with the import (tests/import); under
# libFuzzer it is built there, here only its replay.
if(NOT LUDORA_FUZZ)
  ludora_fuzz_target(datline ${PROJECT_SOURCE_DIR}/tests/import/fuzz_datline.cpp LIBS ludora_import)
endif()
ludora_fuzz_target(datimport ${ludora_fuzz_dir}/fuzz_datimport.cpp LIBS ludora_import)
ludora_fuzz_target(textfile ${ludora_fuzz_dir}/fuzz_textfile.cpp LIBS ludora_catalogue)
ludora_fuzz_target(settings ${ludora_fuzz_dir}/fuzz_settings.cpp LIBS ludora_core)
ludora_fuzz_target(jpeg ${ludora_fuzz_dir}/fuzz_jpeg.cpp LIBS ludora_pictures)
ludora_fuzz_target(bmp ${ludora_fuzz_dir}/fuzz_bmp.cpp LIBS ludora_pictures)
ludora_fuzz_target(vpsdb ${ludora_fuzz_dir}/fuzz_vpsdb.cpp LIBS ludora_vps)
ludora_fuzz_target(vpsnames ${ludora_fuzz_dir}/fuzz_vpsnames.cpp LIBS ludora_vps)
if(EXISTS ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_tableinfo.cpp AND TARGET ludora_vptinfo)
  ludora_fuzz_target(tableinfo ${ludora_fuzz_dir}/fuzz_tableinfo.cpp LIBS ludora_vptinfo PkgConfig::GSF)
endif()

# The seed writer of the TableInfo target (compound files need libgsf's writer).
if(NOT LUDORA_FUZZ AND TARGET ludora_vptinfo)
  add_executable(fuzz_tableinfo_seeds ${ludora_fuzz_dir}/tableinfo_seeds.cpp)
  target_link_libraries(fuzz_tableinfo_seeds PRIVATE ludora_testsupport)
endif()
