# The VPLauncher import against the same lookups and updates issued as plain
# prepared SQLite statements. The baseline talks to SQLite directly, so it needs
# SQLite's headers (Debian: libsqlite3-dev).
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/import/bench_import.cpp)
  target_link_libraries(bench_import PRIVATE ludora_import SQLite::SQLite3)
else()
  message(STATUS "bench_import not built: SQLite's headers are missing (libsqlite3-dev)")
endif()
