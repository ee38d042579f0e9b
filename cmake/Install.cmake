# Installed files beside the programs: the desktop entry, the icon in the hicolor
# theme, the AppStream metainfo, the manual page, the shell completion, and the
# read-only resources the program looks for in its share folder (<prefix>/share/ludora,
# found from where the program stands) when the data folder has none of its own
# (sounds, the HTML manual).

set(LUDORA_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
# The release the version in project() names, for the metainfo and the package's changelog.
set(LUDORA_RELEASE_DATE 2026-12-18)
set(LUDORA_RELEASE_NOTE "The first release for Linux, with Visual Pinball X standalone and Wine support, an HTML manual and a command line.")

# Software centres show the screenshots from the web: where the manual's pictures are published.
set(LUDORA_SCREENSHOT_URL "https://raw.githubusercontent.com/ludora/ludora/main/docs/manual/images"
    CACHE STRING "Web address of the published docs/manual/images folder (AppStream screenshots)")

install(FILES ${LUDORA_DESKTOP_DIR}/ludora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo carries the project's version as its release.
configure_file(${LUDORA_DESKTOP_DIR}/io.github.ludora.Ludora.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/io.github.ludora.Ludora.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/io.github.ludora.Ludora.metainfo.xml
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
  install(FILES ${LUDORA_SOUNDS} DESTINATION ${LUDORA_INSTALL_SHARE_DIR})
endif()

# The user's guide, opened by Help > Contents as manual/index.html.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/
        DESTINATION ${LUDORA_INSTALL_SHARE_DIR}/manual
        PATTERN ".*" EXCLUDE)

# The Pinball Memory Maps (LGPL-3.0, their LICENSE beside them), read to show high scores.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/nvram-maps/
        DESTINATION ${LUDORA_INSTALL_SHARE_DIR}/nvram-maps
        PATTERN ".*" EXCLUDE)

# The manual page with the project's version, compressed as man(1) and Debian
# expect it (-n: no name or time stamp inside, so the same page gives the same file).
configure_file(${PROJECT_SOURCE_DIR}/docs/ludora.1 ${PROJECT_BINARY_DIR}/ludora.1 @ONLY)
set(LUDORA_MANPAGE_GZ ${PROJECT_BINARY_DIR}/ludora.1.gz)
add_custom_command(OUTPUT ${LUDORA_MANPAGE_GZ}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/ludora.1 > ${LUDORA_MANPAGE_GZ}
  DEPENDS ${PROJECT_BINARY_DIR}/ludora.1
  COMMENT "Compressing the manual page")
add_custom_target(ludora_manpage ALL DEPENDS ${LUDORA_MANPAGE_GZ})
install(FILES ${LUDORA_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion, where bash-completion loads it on the first <Tab> after "ludora".
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/ludora
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Each program of the build tree gets <program>.source-tree beside it, naming the
# source tree, so that a build run where it was built (scripts/run) finds the sounds
# and the manual there. The file is never installed: an installed program holds no
# path of the machine it was built on.
function(ludora_mark_build_programs dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      file(GENERATE OUTPUT $<TARGET_FILE:${target}>.source-tree CONTENT "${PROJECT_SOURCE_DIR}\n")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    ludora_mark_build_programs(${sub})
  endforeach()
endfunction()
ludora_mark_build_programs(${PROJECT_SOURCE_DIR}/src)
