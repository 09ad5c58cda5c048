# The browser build of the game: index.html (from web/shell.html), index.js, index.wasm and index.data (the
# content, preloaded into the page's file system before the game starts). The files work
# as they are on any static web host.
set(HP_WEB_GENERATED_CONTENT "" CACHE PATH "The desktop build's generated content folder (build/content)")
if(NOT IS_DIRECTORY "${HP_WEB_GENERATED_CONTENT}/Sounds")
  message(FATAL_ERROR "HP_WEB_GENERATED_CONTENT (${HP_WEB_GENERATED_CONTENT}) has no Sounds: build the desktop game first")
endif()

set(hp_web_dir ${CMAKE_SOURCE_DIR}/web)
set(hp_web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# index.html: static hosts open it for the folder's address.
set_target_properties(halfpipe PROPERTIES OUTPUT_NAME index SUFFIX ".html")
target_link_options(halfpipe PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMINIFY_HTML=0 -sENVIRONMENT=web
  "SHELL:--shell-file ${hp_web_dir}/shell.html"
  "SHELL:--pre-js ${hp_web_dir}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${HP_WEB_GENERATED_CONTENT}@/generated"
  # The UI's font is Debian's, at the path the engine reads it from.
  "SHELL:--preload-file ${hp_web_font}@${hp_web_font}")
set_property(TARGET halfpipe APPEND PROPERTY LINK_DEPENDS ${hp_web_dir}/shell.html ${hp_web_dir}/pre.js)
