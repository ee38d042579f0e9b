# The stand-in simulator the launcher's tests start.
pkg_check_modules(FAKEVP_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(fakevp ${CMAKE_CURRENT_LIST_DIR}/fakevp.cpp)
target_link_libraries(fakevp PRIVATE ludora_common PkgConfig::FAKEVP_XCB)
foreach(t launch_test_tablelauncher launch_test_launchcli launch_test_x11watch launch_test_starthistory)
  if(TARGET ${t})
    add_dependencies(${t} fakevp)
    target_compile_definitions(${t} PRIVATE FAKEVP_PATH="$<TARGET_FILE:fakevp>")
    # The fixture looks at the stand-in's windows (launchfixture.h).
    target_link_libraries(${t} PRIVATE PkgConfig::FAKEVP_XCB)
  endif()
endforeach()
