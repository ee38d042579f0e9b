# The standalone check: table files made from real scripts, and the least work
# it is measured against (a C program: libgsf opens each file, reads
# GameStg/GameData, SHA-256 of the script).
add_executable(ludora-gen-standalone ${CMAKE_CURRENT_SOURCE_DIR}/standalone/gentables.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/tablefilewriter.cpp)
target_include_directories(ludora-gen-standalone PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(ludora-gen-standalone PRIVATE ludora_catalogue Qt6::Gui PkgConfig::GSF)

add_executable(gamedata_baseline ${CMAKE_CURRENT_SOURCE_DIR}/baseline/gamedatahash.c)
target_link_libraries(gamedata_baseline PRIVATE PkgConfig::GSF)
