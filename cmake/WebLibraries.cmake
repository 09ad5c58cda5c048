# The engine's third-party libraries in the browser build. Bullet, SDL2 and SQLite come from the per-machine
# cache that web/build-libs.sh fills (HP_WEB_LIBS is its folder); OpenAL and OpenGL ES are emscripten's own
# (the browser's Web Audio and WebGL 2); the header-only libraries are Debian's, each through a folder of
# its own so that the host's /usr/include, with its desktop headers, is never on the path.
set(HP_WEB_LIBS "" CACHE PATH "Folder with the WebAssembly builds of Bullet, SDL2 and SQLite")
if(NOT EXISTS "${HP_WEB_LIBS}/.done")
  message(FATAL_ERROR "HP_WEB_LIBS (${HP_WEB_LIBS}) holds no finished library build; run web/build-libs.sh")
endif()

set(hp_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${hp_web_headers})
foreach(dir nlohmann glm fmt stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian headers (./run setup)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${hp_web_headers}/${dir} SYMBOLIC)
endforeach()

add_library(hp_web_libraries INTERFACE)
target_include_directories(hp_web_libraries SYSTEM INTERFACE
  ${HP_WEB_LIBS}/include ${HP_WEB_LIBS}/include/bullet ${HP_WEB_LIBS}/include/SDL2
  ${hp_web_headers} ${hp_web_headers}/stb ${EMSCRIPTEN_SYSROOT}/include/AL)
target_compile_definitions(hp_web_libraries INTERFACE FMT_HEADER_ONLY)
target_link_libraries(hp_web_libraries INTERFACE
  ${HP_WEB_LIBS}/lib/libBulletDynamics.a ${HP_WEB_LIBS}/lib/libBulletCollision.a
  ${HP_WEB_LIBS}/lib/libLinearMath.a ${HP_WEB_LIBS}/lib/libSDL2.a ${HP_WEB_LIBS}/lib/libsqlite3.a ${HP_WEB_LIBS}/lib/libstb.a
  -lopenal -lidbfs.js)
