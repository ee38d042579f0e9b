# The bulk update from table files against reading the same files' streams alone.
add_executable(bench_vptinfo
  ${CMAKE_CURRENT_SOURCE_DIR}/vptinfo/bench_bulkupdate.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/tablefilewriter.cpp)
target_include_directories(bench_vptinfo PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_vptinfo PRIVATE ludora_vptinfo PkgConfig::GSF Qt6::Gui ${CMAKE_DL_LIBS})
