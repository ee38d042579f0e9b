# A manual check on a real display (Xvfb): puts a 1024 x 768 picture on the
# clipboard, opens the capture window as the main window's mnuClip does,
# prints its caption and sizes and saves a screenshot.
add_executable(pictures_capture_demo ${CMAKE_CURRENT_LIST_DIR}/capture_demo.cpp)
target_link_libraries(pictures_capture_demo PRIVATE ludora_testsupport ludora_pictures ludora_pictures_ui)
