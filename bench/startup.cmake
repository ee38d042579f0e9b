# Start-up: a Qt Core program that opens the catalogue, the least any command does.
find_package(SQLite3 REQUIRED)
add_executable(bench_startup_baseline ${CMAKE_CURRENT_LIST_DIR}/startup/catalogueopen.cpp)
target_link_libraries(bench_startup_baseline PRIVATE Qt6::Core SQLite::SQLite3)
