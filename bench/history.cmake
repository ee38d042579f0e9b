# The statistics window over 100,000 recorded starts beside the same sums through SQLite's own interface.
add_executable(bench_history ${CMAKE_CURRENT_LIST_DIR}/history/bench_history.cpp)
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_history PRIVATE ludora_benchsupport ludora_history_ui SQLite::SQLite3)
