cmake_minimum_required(VERSION 3.25)
# The house's includes, checked as text: the second net under the libraries' include roots,
# which already refuse an upward include that is spelt from src/. This catches what a compiler
# lets through: a path relative to the including file ("../../screens/dialog.h" finds the header
# beside it whatever the include roots say), an angle-bracket project include, and the includes
# house.json forbids between parts that the order alone would allow (render -> anim,
# level -> services).
#
# Run as: cmake -DROOT=<repo> -P include_order.cmake
#
# The parts, lowest first (docs/engine.md). A part includes only itself and the parts before it.
set(parts
  platform/core platform/storage platform/input platform/physics platform/anim platform/audio
  platform/render platform/ui platform/tween platform/online platform/app
  progress services audio level screens sim app)
# Includes that must never be, though the order would allow some of them: "from to why".
set(nevers
  "platform/core|platform/storage|the core knows no store: the engine is handed one"
  "platform/core|platform/input|the core knows no device: input sits above it"
  "platform/core|platform/render|the core draws nothing"
  "platform/render|platform/anim|drawing does not know animation"
  "platform/storage|progress|the engine knows nothing of the game"
  "platform/ui|screens|the engine knows nothing of the game"
  "platform/online|services|the engine knows nothing of the game"
  "progress|services|the record knows no service"
  "progress|level|the record knows no level"
  "services|level|services know no level"
  "level|screens|the level asks for dialogs through a hook"
  "level|services|the level raises events, ads listen"
  "audio|level|the audio controller plays what it is told"
  "screens|app|nothing includes main")
# Trees that sit beside src/ and may include any of it; each must hold sources.
set(outside tools bench tests)
if(EXISTS "${ROOT}/fuzz")
  list(APPEND outside fuzz)
endif()

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "ROOT='${ROOT}' holds no src/: nothing to check")
endif()

# The part a path under src/ belongs to ("platform/ui/text.h" -> platform/ui), or "".
function(part_of path out)
  string(REGEX MATCH "^platform/[^/]+" p "${path}")
  if(p STREQUAL "")
    string(REGEX MATCH "^[^/]+" p "${path}")
  endif()
  list(FIND parts "${p}" i)
  if(i EQUAL -1)
    set(p "")
  endif()
  set(${out} "${p}" PARENT_SCOPE)
endfunction()

set(failures 0)
macro(fail where rule)
  message(SEND_ERROR "${where}: ${rule}")
  math(EXPR failures "${failures} + 1")
endmacro()

# Checks every include of `file` (relative to ROOT). `own` is its part, empty outside src/.
function(check_file file own)
  get_filename_component(dir "${ROOT}/${file}" DIRECTORY)
  file(READ "${ROOT}/${file}" text)
  # One list element per line; characters that CMake's lists treat specially go first.
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  set(local_failures 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(bracket "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(bracket STREQUAL "<")
      set(where "${file}:${n}: '#include <${path}>'")
    else()
      set(where "${file}:${n}: '#include \"${path}\"'")
    endif()
    part_of("${path}" target)
    if(bracket STREQUAL "<")
      if(NOT target STREQUAL "" OR EXISTS "${ROOT}/src/${path}")
        set(rule "a project header in angle brackets: spell it \"${path}\"")
      else()
        continue()  # a system or third-party header
      endif()
    elseif(path MATCHES "(^|/)\\.\\.?/")
      set(rule "a relative path: spell the header from src/")
    elseif(target STREQUAL "")
      # Not a project path: a system header, or (outside src/ only) a helper beside the file.
      if(NOT own STREQUAL "" AND EXISTS "${dir}/${path}")
        set(rule "a header found beside the file: spell it from src/")
      else()
        continue()
      endif()
    elseif(own STREQUAL "")
      continue()  # tools, tests and benchmarks may include any of src/
    else()
      list(FIND parts "${own}" own_rank)
      list(FIND parts "${target}" target_rank)
      set(rule "")
      if(target_rank GREATER own_rank)
        set(rule "reaches up from ${own} to ${target}")
      endif()
      foreach(never IN LISTS nevers)
        string(REPLACE "|" ";" never "${never}")
        list(GET never 0 from)
        list(GET never 1 to)
        list(GET never 2 why)
        if(own STREQUAL from AND target STREQUAL to)
          set(rule "${own} must never include ${target}: ${why}")
        endif()
      endforeach()
      if(rule STREQUAL "")
        continue()
      endif()
    endif()
    message(SEND_ERROR "${where}: ${rule}")
    math(EXPR local_failures "${local_failures} + 1")
  endforeach()
  math(EXPR total "${failures} + ${local_failures}")
  set(failures ${total} PARENT_SCOPE)
endfunction()

# src/: every file belongs to a part, and every part has files (a folder renamed or moved
# without this list following would otherwise leave it unchecked).
file(GLOB_RECURSE src_files RELATIVE "${ROOT}/src" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
if(NOT src_files)
  fail("src/" "no sources found: nothing of it was checked")
endif()
set(seen)
foreach(file IN LISTS src_files)
  part_of("${file}" own)
  if(own STREQUAL "")
    fail("src/${file}" "its folder has no place among the parts ${parts}")
    continue()
  endif()
  list(APPEND seen "${own}")
  check_file("src/${file}" "${own}")
endforeach()
foreach(part IN LISTS parts)
  if(NOT part IN_LIST seen)
    fail("src/${part}/" "a part with no sources: nothing of it was checked")
  endif()
endforeach()

foreach(tree IN LISTS outside)
  file(GLOB_RECURSE tree_files RELATIVE "${ROOT}" "${ROOT}/${tree}/*.h" "${ROOT}/${tree}/*.cpp")
  if(NOT tree_files)
    fail("${tree}/" "no sources found: nothing of it was checked")
  endif()
  foreach(file IN LISTS tree_files)
    check_file("${file}" "")
  endforeach()
endforeach()

list(LENGTH src_files src_count)
if(failures GREATER 0)
  string(REPLACE ";" " < " order "${parts}")
  message(FATAL_ERROR "${failures} include(s) against the order ${order}")
endif()
string(REPLACE ";" " < " order "${parts}")
message(STATUS "${src_count} sources of src/ and those of ${outside} follow the order ${order}")
