# The page: index.html (web/shell.html, copied), index.js, index.wasm and index.data (the assets, the
# sounds the desktop build synthesised and the font, packed at the paths the game reads).
set(LACQ_WEB_SOUNDS "${CMAKE_SOURCE_DIR}/build/assets/sounds" CACHE PATH
    "The sounds folder of a desktop build (the browser build cannot run the synthesiser)")
set(LACQ_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where DejaVuSans.ttf is")
if(NOT EXISTS ${LACQ_WEB_SOUNDS}/tap.wav AND NOT EXISTS ${LACQ_WEB_SOUNDS})
  message(FATAL_ERROR "no sounds in ${LACQ_WEB_SOUNDS}: build the desktop's 'sounds' target first")
endif()

add_executable(lacqueria main_web.cpp)
# SDL2_image comes with the engine, linked into the page as into the desktop game.
target_link_libraries(lacqueria PRIVATE lacqueria_app)
set_target_properties(lacqueria PROPERTIES OUTPUT_NAME index SUFFIX ".js")
set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
add_custom_command(TARGET lacqueria POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${shell} ${CMAKE_CURRENT_BINARY_DIR}/index.html)
set(packed
  "${CMAKE_SOURCE_DIR}/assets@/assets"
  "${LACQ_WEB_SOUNDS}@/assets/sounds"
  "${LACQ_WEB_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "${LACQ_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set(library_funcs ${CMAKE_CURRENT_BINARY_DIR}/library_funcs.json)
file(WRITE ${library_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(pack_options "")
foreach(p ${packed})
  list(APPEND pack_options "SHELL:--preload-file ${p}")
endforeach()
target_link_options(lacqueria PRIVATE
  ${pack_options}
  # The scripts for the desktop's tests stay out of the page.
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/demo"
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','FS','UTF8ToString']
  # SDL's audio resumes the browser's audio context on the first tap and calls back through
  # these; read from a file, as a dollar does not survive the link command's quoting.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
  -sEXIT_RUNTIME=0)
set_property(TARGET lacqueria APPEND PROPERTY LINK_DEPENDS ${shell})
# Emscripten's JavaScript tools load their modules from Debian's node folder, whichever node
# comes first on PATH.
set_property(TARGET lacqueria PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
