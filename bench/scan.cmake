# The scan's two benchmarks: the CRC of a large file beside a plain read of it,
# and `ludora scan` of a generated tree beside find and a C checksum of its tables.
add_executable(bench_crc_file ${CMAKE_CURRENT_SOURCE_DIR}/scan/crcfile.cpp)
target_link_libraries(bench_crc_file PRIVATE ludora_maintenance)
target_include_directories(bench_crc_file PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_executable(bench_scan_tree ${CMAKE_CURRENT_SOURCE_DIR}/scan/scantree.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/tablefilewriter.cpp)
target_include_directories(bench_scan_tree PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_scan_tree PRIVATE ludora_catalogue Qt6::Gui PkgConfig::GSF)
# The least work for a CRC of files: read() + libdeflate in one thread.
add_executable(bench_crc32_files ${CMAKE_CURRENT_SOURCE_DIR}/baseline/crc32files.c)
target_link_libraries(bench_crc32_files PRIVATE PkgConfig::DEFLATE)
