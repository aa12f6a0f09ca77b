# The browser build's libraries (scripts/web-deps.sh builds them into LACQ_WEB_PREFIX), under the
# same target names the desktop finds through pkg-config, so the engine, platform, game and app
# folders link them unchanged. What the browser does not have (GLES and EGL as libraries, ALSA,
# threads, libcurl) is an empty target: WebGL2 and fetch come with the page.
if(NOT LACQ_WEB_PREFIX)
  message(FATAL_ERROR "LACQ_WEB_PREFIX is the folder scripts/web-deps.sh printed")
endif()
set(web_include ${LACQ_WEB_PREFIX}/include)
set(web_lib ${LACQ_WEB_PREFIX}/lib)

function(lacq_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
  endif()
  set(files "")
  foreach(lib ${arg_LIBS})
    if(NOT EXISTS ${web_lib}/${lib})
      message(FATAL_ERROR "${web_lib}/${lib} is missing: run scripts/web-deps.sh again")
    endif()
    list(APPEND files ${web_lib}/${lib})
  endforeach()
  if(files)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}")
  endif()
endfunction()

lacq_web_library(PkgConfig::SDL2 INCLUDES ${web_include}/SDL2 LIBS libSDL2.a)
lacq_web_library(PkgConfig::SDL2_IMAGE INCLUDES ${web_include}/SDL2 LIBS libSDL2_image.a)
lacq_web_library(PkgConfig::SDL2_TTF INCLUDES ${web_include}/SDL2 LIBS libSDL2_ttf.a libfreetype.a)
lacq_web_library(PkgConfig::PNG INCLUDES ${web_include} LIBS libpng16.a libz.a)
lacq_web_library(PkgConfig::VORBISFILE INCLUDES ${web_include} LIBS libvorbisfile.a libvorbis.a libogg.a)
lacq_web_library(SQLite::SQLite3 INCLUDES ${web_include} LIBS libsqlite3.a)
lacq_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_include})
lacq_web_library(fmt::fmt INCLUDES ${web_include} LIBS libfmt.a)
foreach(absent PkgConfig::GLES PkgConfig::EGL PkgConfig::ALSA Threads::Threads CURL::libcurl)
  lacq_web_library(${absent})
endforeach()

# Exceptions are caught in the browser as on the desktop (bad JSON, a refused thread).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The desktop files that _web.cpp files stand in for.
set(LACQ_DESKTOP_ONLY_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/remote_config/http_client.cpp
  ${CMAKE_SOURCE_DIR}/platform/remote_config/curl_library.cpp)
