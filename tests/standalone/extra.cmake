# The GameData record walk's fuzz target (tests/fuzz builds and replays the
# others the same way); its corpus is tests/fuzz/corpus/gamedata.
if(COMMAND ludora_fuzz_target AND TARGET ludora_standalone)
  ludora_fuzz_target(gamedata ${CMAKE_CURRENT_LIST_DIR}/fuzz_gamedata.cpp LIBS ludora_standalone)
endif()

