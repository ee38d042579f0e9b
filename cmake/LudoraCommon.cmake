# One interface target that every Ludora target links: language level,
# warnings, Qt defines and the optional sanitizers.
add_library(ludora_common INTERFACE)
target_compile_features(ludora_common INTERFACE cxx_std_20)
# The stricter set catches shadowed names, C casts, hidden overloads and silent
# narrowing; the C++-only flags stay off the C baselines of the benchmarks.
target_compile_options(ludora_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wconversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
target_compile_definitions(ludora_common INTERFACE
  QT_NO_KEYWORDS                # GLib headers (libgsf) use the word "signals"
  QT_NO_CAST_FROM_ASCII         # every text shown to users goes through a chosen encoding
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER
  LUDORA_VERSION="${PROJECT_VERSION}"
  LUDORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  LUDORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  LUDORA_SHARE_DIR="${CMAKE_INSTALL_FULL_DATADIR}/ludora")
if(LUDORA_WERROR)
  target_compile_options(ludora_common INTERFACE -Werror)
endif()
if(LUDORA_SANITIZE)
  target_compile_options(ludora_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(ludora_common INTERFACE -fsanitize=address,undefined)
endif()

# ludora_area(NAME LOGIC_DEPS <...> UI_DEPS <...>)
# Builds ludora_NAME from the .cpp files of the area folder (logic: Qt Core, Sql,
# Gui at most) and, when the folder has a ui/ subfolder, ludora_NAME_ui from its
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

# Code that a command loads only when it runs (Qt Gui, Qt Network, xcb) lives in
# modules, which link the area libraries they use: every object is built
# position-independent for that. Calls inside a library still bind locally.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(ludora_common INTERFACE -fno-semantic-interposition)

# ludora_module(NAME SOURCES <...> LIBS <...>)
# Builds the module ludora-NAME.so beside the programs (installed: beside the
# window's program), loaded by core/modules.h when its work runs.
function(ludora_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(ludora-${name} MODULE ${ARG_SOURCES})
  set_target_properties(ludora-${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(ludora-${name} PRIVATE ludora_common ${ARG_LIBS})
  target_link_options(ludora-${name} PRIVATE LINKER:--as-needed LINKER:--no-undefined)
  install(TARGETS ludora-${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ludora)
  set_property(GLOBAL APPEND PROPERTY LUDORA_MODULES ludora-${name})
endfunction()
