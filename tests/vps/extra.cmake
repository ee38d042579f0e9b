# The Details page test also shows the VPS box inside the real details panel.
target_link_libraries(vps_test_vpsidentifywindow_details PRIVATE ludora_browser_ui)
# ... and the review window's test opens it from the main window's menu.
target_link_libraries(vps_test_vpsidentifywindow PRIVATE ludora_browser_ui)
