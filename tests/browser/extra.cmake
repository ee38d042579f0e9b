# A manual check on a real display (Xvfb): the main window in a dark scheme,
# with another window beside it, for screenshots.
add_executable(browser_windows_demo ${CMAKE_CURRENT_LIST_DIR}/windows_demo.cpp)
target_link_libraries(browser_windows_demo PRIVATE ludora_app ludora_browser_ui ludora_vps_ui ludora_vptinfo_ui)
