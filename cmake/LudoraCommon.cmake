# One interface target that every Ludora target links: language level,
# warnings, visibility, Qt defines and the optional sanitizers.
add_library(ludora_common INTERFACE)
target_compile_features(ludora_common INTERFACE cxx_std_20)
# The stricter set catches shadowed names, C casts, hidden overloads, silent
# narrowing and format strings that are not literals; the C++-only flags stay
# off the C baselines of the benchmarks.
target_compile_options(ludora_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wconversion -Wformat=2
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
# The programs link the area libraries statically and export nothing: no symbol
# of ours is visible outside the program that holds it.
target_compile_options(ludora_common INTERFACE -fvisibility=hidden
  $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
target_compile_definitions(ludora_common INTERFACE
  QT_NO_KEYWORDS                # GLib headers (libgsf) use the word "signals"
  QT_NO_CAST_FROM_ASCII         # every text shown to users goes through a chosen encoding
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CONTEXTLESS_CONNECT     # every connection names the object it lives with (Qt 6.7 and later check it)
  QT_USE_QSTRINGBUILDER
  LUDORA_VERSION="${PROJECT_VERSION}"
  LUDORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  LUDORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  LUDORA_SHARE_DIR="${CMAKE_INSTALL_FULL_DATADIR}/ludora")
if(LUDORA_WERROR)
  target_compile_options(ludora_common INTERFACE -Werror)
endif()
# Undefined behaviour stops the program (a test fails) instead of being reported and passed over.
if(LUDORA_SANITIZE)
  target_compile_options(ludora_common INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)
  target_link_options(ludora_common INTERFACE -fsanitize=address,undefined)
endif()

# ludora_area(NAME LOGIC_DEPS <...> UI_DEPS <...>)
# Builds ludora_NAME from the .cpp files of the area folder (logic: no widgets;
# Qt Core and what LOGIC_DEPS names) and, when the folder has a ui/ subfolder, ludora_NAME_ui from its
# windows. New files are picked up without touching this file.
function(ludora_area name)
  cmake_parse_arguments(ARG "" "" "LOGIC_DEPS;UI_DEPS" ${ARGN})
  file(GLOB logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER logic_sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(ludora_${name} STATIC ${logic_sources})
  target_include_directories(ludora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ludora_${name} PUBLIC ludora_common Qt6::Core ${ARG_LOGIC_DEPS})
  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  list(FILTER ui_sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT ui_sources)
    # An area without windows yet still offers its ui library to the ones above it.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/ludora_${name}_ui_empty.cpp)
    file(WRITE ${empty} "// ${name} has no windows.\n")
    set(ui_sources ${empty})
  endif()
  add_library(ludora_${name}_ui STATIC ${ui_sources})
  target_link_libraries(ludora_${name}_ui PUBLIC ludora_${name} Qt6::Widgets ${ARG_UI_DEPS})
endfunction()
