# The page: index.html (web/shell.html), index.js, index.wasm and index.data, the content and
# the fonts packed at the paths the game reads them from.
set_target_properties(vellaby PROPERTIES OUTPUT_NAME index SUFFIX ".html")
set(web_link
  ${VELLABY_WEB_COMPILE}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString'] -sEXPORTED_FUNCTIONS=['_main','_free','_malloc']
  # SDL's Web Audio output resumes the browser's audio on the first gesture through these.
  # (read from a file: their names begin with a $ that make and the shell would take).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json"
  -sMINIFY_HTML=0
  "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
  "--preload-file=${CMAKE_SOURCE_DIR}/content@/content")
# Fonts the game looks for in the system's folders, packed at the same paths.
foreach(font Quicksand-Bold Quicksand-Regular Quicksand-Medium DejaVuSans-Bold DejaVuSans DejaVuSansMono-Bold)
  file(GLOB found /usr/share/fonts/truetype/*/${font}.ttf)
  foreach(f IN LISTS found)
    list(APPEND web_link "--preload-file=${f}@${f}")
  endforeach()
endforeach()
target_link_options(vellaby PRIVATE ${web_link})
set_property(TARGET vellaby APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html")
add_custom_command(TARGET vellaby POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/dist/icons/vellaby.svg" "${CMAKE_BINARY_DIR}/favicon.svg")
