# Installed files beside the binary: the desktop entry, the icon in the hicolor
# theme, the AppStream metainfo, and the read-only resources the program looks
# for in ${CMAKE_INSTALL_FULL_DATADIR}/ludora when the data folder has none of
# its own (sounds, the HTML manual).

set(LUDORA_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/ludora)
set(LUDORA_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

install(FILES ${LUDORA_DESKTOP_DIR}/ludora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUDORA_DESKTOP_DIR}/io.github.ludora.Ludora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG for any size, and PNGs rendered from it (resources/desktop/make-icons).
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/ludora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${LUDORA_DESKTOP_DIR}/icons/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "ludora.png")

# Sounds (Pinball.wav, slingshot.wav, ...): whatever the resources hold.
file(GLOB LUDORA_SOUNDS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/sounds/*.wav)
if(LUDORA_SOUNDS)
  install(FILES ${LUDORA_SOUNDS} DESTINATION ${LUDORA_INSTALL_SHARE})
endif()

# The user's guide, opened by Help > Contents as manual/index.html.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/
        DESTINATION ${LUDORA_INSTALL_SHARE}/manual
        PATTERN ".*" EXCLUDE)
