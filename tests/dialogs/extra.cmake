# Opens the help the way the main window does, for the help test under Xvfb.
add_executable(dialogs_helpopener ${CMAKE_CURRENT_LIST_DIR}/helpopener.cpp)
target_link_libraries(dialogs_helpopener PRIVATE ludora_dialogs_ui)
add_dependencies(dialogs_test_helpcontents dialogs_helpopener)
target_compile_definitions(dialogs_test_helpcontents PRIVATE
  LUDORA_HELPOPENER="$<TARGET_FILE:dialogs_helpopener>")

# The install test installs the build into a scratch folder and validates what lands.
target_compile_definitions(dialogs_test_install PRIVATE
  LUDORA_CMAKE_COMMAND="${CMAKE_COMMAND}"
  LUDORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_tests_properties(dialogs_test_install PROPERTIES RUN_SERIAL TRUE)

# The main window's Help menu, driven for real.
target_link_libraries(dialogs_test_mainwindowhelp PRIVATE ludora_browser_ui)

# The manual page and the completion are checked against the program's filter kinds.
target_link_libraries(dialogs_test_manpage PRIVATE ludora_browser)
target_link_libraries(dialogs_test_completion PRIVATE ludora_browser)
add_dependencies(dialogs_test_manpage ludora_manpage)
