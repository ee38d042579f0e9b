# The tree build at 1,000, 10,000 and 100,000 tables beside a C loop over SQLite with one stat() per file.
add_executable(bench_tree ${CMAKE_CURRENT_LIST_DIR}/browser/bench_tree.cpp)
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_tree PRIVATE ludora_benchsupport ludora_browser_ui SQLite::SQLite3)
