# Toolchain of the browser build: emscripten's own, plus what every translation unit of the game needs there.
# Exceptions are caught (start-up and content errors are reported and the game goes on), which emscripten
# leaves off unless asked; WebAssembly's own exceptions cost far less per call than emulating them in
# JavaScript.
set(HP_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
if(NOT HP_EMSCRIPTEN_ROOT)
  set(HP_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${HP_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# Coroutines hand over to each other by tail calls, which WebAssembly has as a feature to ask for.
# web/compat fills gaps of emscripten 3.1.6's C++ library (<coroutine>, std::bit_cast, floating-point
# to_chars and from_chars).
set(CMAKE_CXX_FLAGS_INIT
    "-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine -isystem ${CMAKE_CURRENT_LIST_DIR}/../web/compat")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -mtail-call")
# The layers link whole (their components register from static initialisers); wasm-ld knows the flags,
# CMake's emscripten platform does not declare them.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE
      "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
