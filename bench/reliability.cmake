# Every command on a catalogue of 100,000 tables, each as its own process, with
# its time and peak memory beside a Qt Core program opening the same catalogue.
if(TARGET ludora_testsupport)
  add_executable(bench_reliability_100k ${CMAKE_CURRENT_LIST_DIR}/reliability/bench_100k.cpp)
  target_link_libraries(bench_reliability_100k PRIVATE ludora_benchsupport ludora_testsupport Qt6::Sql)
  target_include_directories(bench_reliability_100k PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(bench_reliability_100k PRIVATE LUDORA_EXECUTABLE="$<TARGET_FILE:ludora>"
    LUDORA_STARTUP_BASELINE="$<TARGET_FILE:bench_startup_baseline>")
  add_dependencies(bench_reliability_100k ludora bench_startup_baseline)
endif()
