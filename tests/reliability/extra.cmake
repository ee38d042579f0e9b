# The hostile-input and fault suites reach into every area, so they link the
# main window's library (which pulls in all the others) and the bench's
# catalogue generator for their large inputs.
file(GLOB reliability_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.cpp)
foreach(src ${reliability_tests})
  get_filename_component(name ${src} NAME_WE)
  set(target reliability_${name})
  add_executable(${target} ${src} ${CMAKE_CURRENT_LIST_DIR}/reliabilitysupport.h
    ${PROJECT_SOURCE_DIR}/bench/support/cataloguegenerator.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE ludora_testsupport ludora_browser_ui)
  target_compile_definitions(${target} PRIVATE
    LUDORA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests"
    LUDORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    LUDORA_EXECUTABLE="$<TARGET_FILE:ludora>")
  add_dependencies(${target} ludora)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${LUDORA_TEST_ENV}" TIMEOUT 300 LABELS reliability)
endforeach()
