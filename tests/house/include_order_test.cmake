cmake_minimum_required(VERSION 3.25)
# The include check run on a small house of its own: one header per part and one source in each
# tree beside src/. It passes as made; each case below adds one line (or takes a folder away) and
# must make it fail, naming the file, the line and the rule.
#
# Run as: cmake -DCHECK=<include_order.cmake> -DWORK=<scratch folder> -P include_order_test.cmake
set(parts
  platform/core platform/storage platform/input platform/physics platform/anim platform/audio
  platform/render platform/ui platform/tween platform/online platform/app
  progress services audio level screens sim app)

function(make_house)
  file(REMOVE_RECURSE "${WORK}")
  foreach(part IN LISTS parts)
    file(WRITE "${WORK}/src/${part}/a.h" "#pragma once\n")
  endforeach()
  # Includes that are all allowed: down the order, system headers, a helper beside a test.
  file(WRITE "${WORK}/src/screens/a.cpp"
       "#include \"screens/a.h\"\n#include <vector>\n#include \"level/a.h\"\n#include \"platform/core/a.h\"\n")
  file(WRITE "${WORK}/src/platform/core/log.cpp" "#include \"platform/core/a.h\"\n")
  file(WRITE "${WORK}/tools/tool/main.cpp" "#include \"app/a.h\"\n#include \"tool.h\"\n")
  file(WRITE "${WORK}/tools/tool/tool.h" "#pragma once\n")
  file(WRITE "${WORK}/bench/frame.cpp" "#include \"screens/a.h\"\n")
  file(WRITE "${WORK}/tests/level/fixture.h" "#pragma once\n")
  file(WRITE "${WORK}/tests/level/bow_test.cpp" "#include \"level/fixture.h\"\n#include \"fixture.h\"\n")
endfunction()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps its messages; one line of text is easier to search.
  string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failed 0)
make_house()
run_check(code out)
if(NOT code EQUAL 0)
  message(SEND_ERROR "the house as made should pass: ${out}")
  math(EXPR failed "${failed} + 1")
endif()

# file | line added as its second line (or REMOVE: the folder's files go) | what the failure says
set(cases
  "src/platform/core/log.cpp|#include \"screens/a.h\"|src/platform/core/log.cpp:2: '#include \"screens/a.h\"': reaches up from platform/core to screens"
  "src/platform/core/log.cpp|#include <screens/a.h>|src/platform/core/log.cpp:2: '#include <screens/a.h>': a project header in angle brackets"
  "src/platform/core/log.cpp|#include \"../../screens/a.h\"|src/platform/core/log.cpp:2: '#include \"../../screens/a.h\"': a relative path"
  "src/platform/core/log.cpp|#include \"./a.h\"|log.cpp:2: '#include \"./a.h\"': a relative path"
  "src/platform/core/log.cpp|#include \"a.h\"|log.cpp:2: '#include \"a.h\"': a header found beside the file"
  "src/platform/core/log.cpp|#include \"platform/storage/a.h\"|platform/core must never include platform/storage"
  "src/platform/core/log.cpp|#include \"platform/input/a.h\"|platform/core must never include platform/input"
  "src/platform/render/a.cpp|#include \"platform/anim/a.h\"|src/platform/render/a.cpp:2: '#include \"platform/anim/a.h\"': platform/render must never include platform/anim"
  "src/platform/ui/a.cpp|#include \"platform/tween/a.h\"|reaches up from platform/ui to platform/tween"
  "src/platform/online/a.cpp|#include \"screens/a.h\"|reaches up from platform/online to screens"
  "src/level/a.cpp|#include \"services/a.h\"|level must never include services"
  "src/level/a.cpp|#include \"screens/a.h\"|level must never include screens"
  "src/progress/a.h|#include \"level/a.h\"|src/progress/a.h:2: '#include \"level/a.h\"': progress must never include level"
  "tools/tool/main.cpp|#include \"../../src/level/a.h\"|tools/tool/main.cpp:2: '#include \"../../src/level/a.h\"': a relative path"
  "bench/frame.cpp|#include <platform/core/a.h>|bench/frame.cpp:2: '#include <platform/core/a.h>': a project header in angle brackets"
  "tests/level/bow_test.cpp|#include \"../../src/screens/a.h\"|tests/level/bow_test.cpp:2:"
  "src/editor/a.cpp||src/editor/a.cpp: its folder has no place among the parts"
  "src/platform/anim|REMOVE|src/platform/anim/: a part with no sources"
  "tests|REMOVE|tests/: no sources found"
  "src|REMOVE|src/: no sources found")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 line)
  list(GET case 2 expected)
  make_house()
  if(line STREQUAL "REMOVE")
    file(GLOB_RECURSE gone "${WORK}/${file}/*")
    file(REMOVE ${gone})
  else()
    set(text "")
    if(EXISTS "${WORK}/${file}")
      file(READ "${WORK}/${file}" text)
      string(REGEX REPLACE "\n.*" "\n" text "${text}")  # keep the first line only
    else()
      set(text "#include <vector>\n")
    endif()
    file(WRITE "${WORK}/${file}" "${text}${line}\n")
  endif()
  run_check(code out)
  string(FIND "${out}" "${expected}" at)
  if(code EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${file} + '${line}' should fail with \"${expected}\"; it said: ${out}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed GREATER 0)
  message(FATAL_ERROR "the include check let ${failed} case(s) through")
endif()
