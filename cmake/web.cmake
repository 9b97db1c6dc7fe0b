# The browser build (emcmake cmake -DVELLABY_WEB_DEPS=<prefix>; scripts/web does all of it):
# the same libraries of the house, compiled to WebAssembly against the static libraries that
# cmake/web/deps.sh builds, linked into one page. No threads: the page can be served by any
# static host, without cross-origin isolation headers.
if(NOT VELLABY_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs -DVELLABY_WEB_DEPS=<folder that cmake/web/deps.sh printed>")
endif()
set(VELLABY_TESTS OFF CACHE BOOL "" FORCE)
set(VELLABY_BENCH OFF CACHE BOOL "" FORCE)
set(VELLABY_FUZZ OFF CACHE BOOL "" FORCE)
list(PREPEND CMAKE_PREFIX_PATH "${VELLABY_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${VELLABY_WEB_DEPS}")

# -mtail-call: a routine resumes the one it waits on by tail call (symmetric transfer).
# Exceptions are caught as on the desktop; the compatibility folder fills gaps in this libc++.
set(VELLABY_WEB_COMPILE -fexceptions -mtail-call -include "${CMAKE_SOURCE_DIR}/cmake/web/compat/web_compat.h")
add_compile_options(${VELLABY_WEB_COMPILE})
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/compat")

function(vellaby_web_lib name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VELLABY_WEB_DEPS}/lib/${lib}"
                        INTERFACE_INCLUDE_DIRECTORIES "${VELLABY_WEB_DEPS}/include;${ARGN}")
endfunction()
vellaby_web_lib(SDL2::SDL2 libSDL2.a "${VELLABY_WEB_DEPS}/include/SDL2")
vellaby_web_lib(SDL2_image::SDL2_image libSDL2_image.a "${VELLABY_WEB_DEPS}/include/SDL2")
vellaby_web_lib(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${VELLABY_WEB_DEPS}/include/SDL2")
vellaby_web_lib(vellaby_web_freetype libfreetype.a "${VELLABY_WEB_DEPS}/include/freetype2")
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE vellaby_web_freetype)
vellaby_web_lib(SDL2_mixer::SDL2_mixer libSDL2_mixer.a "${VELLABY_WEB_DEPS}/include/SDL2")
vellaby_web_lib(box2d::box2d libbox2d.a)
vellaby_web_lib(fmt::fmt libfmt.a)
vellaby_web_lib(SQLite::SQLite3 libsqlite3.a)
vellaby_web_lib(OpenSSL::Crypto libcrypto.a)
foreach(lib SDL2_image SDL2_ttf SDL2_mixer)
  target_link_libraries(${lib}::${lib} INTERFACE SDL2::SDL2)
endforeach()

# The header-only ones come from the host's /usr/include, alone (not the host's other headers).
set(web_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(h nlohmann CLI tweeny)
  if(EXISTS "/usr/include/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${web_headers}/${h}" SYMBOLIC)
  endif()
endforeach()
foreach(h tweeny.h)
  if(EXISTS "/usr/include/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${web_headers}/${h}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
# HTTP goes through the browser's fetch (http_client_web.cpp); threads are not used.
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# clang names gcc's -Wshadow=local differently; the desktop build keeps the check.
list(REMOVE_ITEM VELLABY_WARNINGS -Wshadow=local)
# EM_ASM's arguments are spelt $0, $1...
list(APPEND VELLABY_WARNINGS -Wno-dollar-in-identifier-extension)
# The solver's worker pool and the hint search: std::jthread, done in turn on the page's one thread.
set_source_files_properties("${CMAKE_SOURCE_DIR}/src/sim/solver.cpp" "${CMAKE_SOURCE_DIR}/src/sim/hint_finder.cpp" PROPERTIES
  COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/cmake/web/compat/jthread.h")
