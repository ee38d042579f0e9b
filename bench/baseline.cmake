# The least-work programs in C that bench/run measures the commands against:
# list --json from SQLite straight to the output, and the scan's walk, CRC,
# TableInfo reading and inserts in one process, and the window start's rows and stats.
find_package(SQLite3 REQUIRED)
add_executable(bench_list_json ${CMAKE_CURRENT_SOURCE_DIR}/baseline/listjson.c)
target_link_libraries(bench_list_json PRIVATE SQLite::SQLite3)
add_executable(bench_scan_walk ${CMAKE_CURRENT_SOURCE_DIR}/baseline/scanwalk.c)
target_link_libraries(bench_scan_walk PRIVATE PkgConfig::DEFLATE PkgConfig::GSF SQLite::SQLite3)
add_executable(bench_tree_loop ${CMAKE_CURRENT_SOURCE_DIR}/baseline/treeloop.c)
target_link_libraries(bench_tree_loop PRIVATE SQLite::SQLite3)
