# The .nv decoder's fuzz target (tests/fuzz builds and replays the others the
# same way); its corpus is tests/fuzz/corpus/nvdecode.
if(COMMAND ludora_fuzz_target AND TARGET ludora_scores)
  ludora_fuzz_target(nvdecode ${CMAKE_CURRENT_LIST_DIR}/fuzz_nvdecode.cpp LIBS ludora_scores)
endif()
