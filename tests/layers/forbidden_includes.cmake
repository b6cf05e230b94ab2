# Each kind of #include that the layers' rules forbid, put by hand into a copy
# of the tree, fails the check that the build runs first
# (cmake/palvex_include_check.cmake), which names the rule broken on the
# include's line; the tree as it is and the includes that the rules allow
# pass it. Each folder that the check reads has forbidden includes of its own
# here, so that a check that skips one fails.
#
#   cmake -DPALVEX_SOURCE_DIR=TOP -DPALVEX_RULES=RULES -DPALVEX_WORK=DIR -P forbidden_includes.cmake
#
# RULES is the build's layers/rules.cmake, written from CMakeLists.txt's layers.
cmake_minimum_required(VERSION 3.20)
set(tree ${PALVEX_WORK}/tree)
file(REMOVE_RECURSE ${tree})
foreach(folder main app game display platform resources tests bench)
  file(COPY ${PALVEX_SOURCE_DIR}/${folder} DESTINATION ${tree} FILES_MATCHING
       PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.cpp" PATTERN "*.cc" PATTERN "*.c" PATTERN "*.rc"
       PATTERN "*.def" PATTERN "*.inc" PATTERN "*.in")
endforeach()

set(failures)

# The check's lines on the tree as it is now, without its summary; "" when it passes.
function(check out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPALVEX_SOURCE_DIR=${tree} -DPALVEX_RULES=${PALVEX_RULES}
            -P ${PALVEX_SOURCE_DIR}/cmake/palvex_include_check.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "CMake Error" summary)
  if(summary GREATER_EQUAL 0)
    string(SUBSTRING "${output}" 0 ${summary} output)
  endif()
  string(STRIP "${output}" output)
  if(status EQUAL 0 AND NOT output STREQUAL "")
    set(output "passed, yet said: ${output}")
  elseif(NOT status EQUAL 0 AND output STREQUAL "")
    set(output "failed without naming a line")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# FILE with LINE put first (a new FILE holding only LINE) makes the check say
# exactly the EXPECTED lines; "" for none. The file is put back afterwards.
function(expect file line)
  set(path ${tree}/${file})
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  file(WRITE ${path} "${line}\n${old}")
  check(said)
  if(EXISTS ${PALVEX_SOURCE_DIR}/${file})
    file(WRITE ${path} "${old}")
  else()
    file(REMOVE ${path})
  endif()
  list(JOIN ARGN "" expected)
  if(NOT said STREQUAL expected)
    set(failures "${failures}${file} with ${line}:\n  expected: ${expected}\n  said:     ${said}\n"
        PARENT_SCOPE)
  endif()
endfunction()

check(said)
if(NOT said STREQUAL "")
  set(failures "the tree as it is:\n  ${said}\n")
endif()

# The rules as the check says them.
# (No line says ";", which would split a CMake list.)
string(CONCAT climbs [[climbs (".." or "."), and a quoted name is looked up beside the including ]]
       [[file first, past the layers' walls: name the header from the top of the tree, ]])
string(CONCAT beside [[where a quoted name is looked up first, past the layers' walls: ]]
       [[name the header from the top of the tree, ]])
string(CONCAT windows [[only platform/windows/ (the Win32 layer), main/ (the program) ]]
       [[and the Windows programs among the tests and benchmarks may include Windows' headers]])
set(display "display/ may use only platform/ (the seam)")
set(form "platform/form/ may use only platform/ (the seam)")
set(seam "platform/ may use nothing but its own headers")

# A layer reaches past what it may use.
expect(display/display_mode_switcher.cpp [[#include "app/tool_state.h"]]
  [[display/display_mode_switcher.cpp:1: includes "app/tool_state.h": ]] ${display})
expect(display/display_mode_switcher.cpp [[#include "game/hotkey_toggle.h"]]
  [[display/display_mode_switcher.cpp:1: includes "game/hotkey_toggle.h": ]] ${display})
expect(game/hotkey_toggle.cpp [[#include "app/tool_window.h"]]
  [[game/hotkey_toggle.cpp:1: includes "app/tool_window.h": game/ may use only ]]
  [[platform/ (the seam), display/ (the display switcher) and app/tool_state.h]])
expect(platform/platform_operations.h [[#include "platform/form/form_design.h"]]
  [[platform/platform_operations.h:1: includes "platform/form/form_design.h": ]] ${seam})
expect(platform/windows/form_window.cpp [[#include <app/tool_state.h>]]
  [[platform/windows/form_window.cpp:1: includes <app/tool_state.h>: platform/windows/ may use ]]
  [[only platform/ (the seam), platform/form/ (the form engine), resources/resource.h and ]]
  [[resources/version.h]])
expect(main/win_main.cpp [[#include "tests/fake/fake_platform.h"]]
  [[main/win_main.cpp:1: includes "tests/fake/fake_platform.h": main/ may use only ]]
  [[platform/ (the seam), platform/form/ (the form engine), platform/windows/ (the Win32 ]]
  [[layer), app/ (the window), game/ (the toggle and the watcher), display/ (the display ]]
  [[switcher), resources/maker_texts.h, resources/resource.h and resources/version.h]])
expect(app/extra/notes.h [[#include "app/tool_state.h"]]
  [[app/extra/notes.h: in no layer: app/extra/ is no layer's folder (palvex_layer in ]]
  [[CMakeLists.txt)]])
expect(main/extra/notes.h [[#include "app/tool_state.h"]]
  [[main/extra/notes.h: in no layer: main/extra/ is no layer's folder (palvex_layer in ]]
  [[CMakeLists.txt)]])

# An include climbs, or is found beside the including file: each line breaks
# that rule, and the layer's rule too where it reaches past what the layer may use.
expect(display/display_mode_switcher.cpp [[#include "../platform/windows/win32_support.h"]]
  [[display/display_mode_switcher.cpp:1: includes "../platform/windows/win32_support.h": ]]
  ${climbs} [["platform/windows/win32_support.h"]] "\n"
  [[display/display_mode_switcher.cpp:1: includes "../platform/windows/win32_support.h" ]]
  [[(platform/windows/win32_support.h): ]] ${display})
expect(platform/form/form_layout.cpp [[#include "../windows/win32_support.h"]]
  [[platform/form/form_layout.cpp:1: includes "../windows/win32_support.h": ]]
  ${climbs} [["platform/windows/win32_support.h"]] "\n"
  [[platform/form/form_layout.cpp:1: includes "../windows/win32_support.h" ]]
  [[(platform/windows/win32_support.h): ]] ${form})
expect(platform/form/form_layout.cpp [[#include "../../app/tool_state.h"]]
  [[platform/form/form_layout.cpp:1: includes "../../app/tool_state.h": ]]
  ${climbs} [["app/tool_state.h"]] "\n"
  [[platform/form/form_layout.cpp:1: includes "../../app/tool_state.h" (app/tool_state.h): ]]
  ${form})
expect(platform/dpi.h [[#include "form/form_layout.h"]]
  [[platform/dpi.h:1: includes "form/form_layout.h": is found beside the including file, as ]]
  [[platform/form/form_layout.h, ]] ${beside} [["platform/form/form_layout.h"]] "\n"
  [[platform/dpi.h:1: includes "form/form_layout.h" (platform/form/form_layout.h): ]] ${seam})
expect(tests/startup_test.cpp [[#include "./fake/fake_platform.h"]]
  [[tests/startup_test.cpp:1: includes "./fake/fake_platform.h": ]]
  ${climbs} [["tests/fake/fake_platform.h"]])
expect(bench/logic/tick_driver.cpp [[#include "../../app/tool_state.h"]]
  [[bench/logic/tick_driver.cpp:1: includes "../../app/tool_state.h": ]]
  ${climbs} [["app/tool_state.h"]])
expect(resources/app.rc [[#include "resource.h"]]
  [[resources/app.rc:1: includes "resource.h": is found beside the including file, as ]]
  [[resources/resource.h, ]] ${beside} [["resources/resource.h"]])
expect(main/win_main.cpp [[#include "../app/tool_window.h"]]
  [[main/win_main.cpp:1: includes "../app/tool_window.h": ]] ${climbs} [["app/tool_window.h"]])

# Windows' headers outside the Win32 layer and the program, in any spelling.
expect(game/hotkey_toggle.cpp [[#include <windows.h>]]
  [[game/hotkey_toggle.cpp:1: includes <windows.h>: ]] ${windows})
expect(platform/form/form_layout.cpp [[#include <Windows.h>]]
  [[platform/form/form_layout.cpp:1: includes <Windows.h>: ]] ${windows})
expect(platform/platform_operations.h [[#include <windows.h>]]
  [[platform/platform_operations.h:1: includes <windows.h>: ]] ${windows})
expect(app/tool_window.cpp [[#include <winuser.h>]]
  [[app/tool_window.cpp:1: includes <winuser.h>: ]] ${windows})
expect(display/display_mode_switcher.cpp [[#  include "processthreadsapi.h"]]
  [[display/display_mode_switcher.cpp:1: includes "processthreadsapi.h": ]] ${windows})
expect(tests/fake/fake_platform.h [[#include <commctrl.h>]]
  [[tests/fake/fake_platform.h:1: includes <commctrl.h>: ]] ${windows})
expect(bench/logic/lean_platform.cpp [[#include <windows.h>]]
  [[bench/logic/lean_platform.cpp:1: includes <windows.h>: ]] ${windows})
expect(resources/resource.h [[#include <winuser.h>]]
  [[resources/resource.h:1: includes <winuser.h>: ]] ${windows})
# Each line by its number, the same include twice as well.
expect(game/extra.h "#pragma once\n#include <windows.h>\n\n#include <windows.h>"
  [[game/extra.h:2: includes <windows.h>: ]] ${windows} "\n"
  [[game/extra.h:4: includes <windows.h>: ]] ${windows})

# What the rules allow.
expect(game/hotkey_toggle.cpp [[#include "app/tool_state.h"]] "")
expect(platform/windows/form_window.cpp [[#include <commctrl.h>]] "")
expect(main/win_main.cpp [[#include "game/hotkey_toggle.h"]] "")
expect(tests/wine/driver.cpp [[#include <tlhelp32.h>]] "")
expect(bench/wine/startup_timer.cpp [[#include <psapi.h>]] "")
expect(tests/startup_test.cpp [[#include "platform/windows/win32_support.h"]] "")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
