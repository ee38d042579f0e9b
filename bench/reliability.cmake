# Every command on a catalogue of 100,000 tables, each as its own process, with
# its time and peak memory beside a Qt Core program opening the same catalogue.
if(TARGET ludora_testsupport)
  add_executable(bench_reliability_100k ${CMAKE_CURRENT_LIST_DIR}/reliability/bench_100k.cpp)
  target_link_libraries(bench_reliability_100k PRIVATE ludora_benchsupport ludora_testsupport)
  target_include_directories(bench_reliability_100k PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(bench_reliability_100k PRIVATE LUDORA_EXECUTABLE="$<TARGET_FILE:ludora>"
    LUDORA_STARTUP_BASELINE="$<TARGET_FILE:bench_startup_baseline>")
  add_dependencies(bench_reliability_100k ludora bench_startup_baseline)
endif()

# The hostile table files and JPEGs the reliability figures are measured on
# (bench/reliability/hostile.sh times every command on them).
if(TARGET ludora_testsupport)
  add_executable(ludora-gen-hostile ${CMAKE_CURRENT_LIST_DIR}/reliability/genhostile.cpp)
  target_link_libraries(ludora-gen-hostile PRIVATE ludora_testsupport)
  target_include_directories(ludora-gen-hostile PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
