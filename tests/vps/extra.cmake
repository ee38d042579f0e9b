# The Details page test also shows the VPS box inside the real details panel.
target_link_libraries(vps_test_vpsidentifywindow_details PRIVATE ludora_browser_ui)
