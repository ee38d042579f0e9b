# The VPLauncher import against the same lookups and updates issued as plain
# prepared SQLite statements, on SQLite's own interface (Debian: libsqlite3-dev).
find_package(SQLite3 REQUIRED)
add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/import/bench_import.cpp)
target_link_libraries(bench_import PRIVATE ludora_import SQLite::SQLite3)
