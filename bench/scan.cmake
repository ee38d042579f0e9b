# The scan's two benchmarks: the CRC of a large file beside a plain read of it,
# and a scan of a generated tree beside a plain listing with checksums.
add_executable(bench_crc_file ${CMAKE_CURRENT_SOURCE_DIR}/scan/crcfile.cpp)
target_link_libraries(bench_crc_file PRIVATE ludora_maintenance)
add_executable(bench_scan_tree ${CMAKE_CURRENT_SOURCE_DIR}/scan/scantree.cpp)
target_link_libraries(bench_scan_tree PRIVATE ludora_maintenance)
