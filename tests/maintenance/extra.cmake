# The concurrent-scan test holds each scan at the engine's wait for the write
# lock, through SQLite's own interface.
find_package(SQLite3 REQUIRED)
if(TARGET maintenance_test_scanconcurrency)
  target_link_libraries(maintenance_test_scanconcurrency PRIVATE SQLite::SQLite3)
endif()
