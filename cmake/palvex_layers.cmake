# The layers and the rules that every #include of the tree is held to.
#
#   palvex_layer(TARGET NAME [WINDOWS] OWN folder... [USES folder...] [HEADERS header...])
#     A layer: the target built from the sources of its OWN folders, called
#     NAME in the check's messages. Its files may include the headers of its
#     own folders, those of the USES folders and the single HEADERS, nothing
#     else of ours; with WINDOWS, Windows' headers too. Folders are paths from
#     the top (their files, not their sub-folders'); HEADERS are paths from
#     the top, or from the build's generated/ folder.
#   palvex_windows_code(path...)
#     Files or folders outside the layers that are Windows programs of their
#     own (the test driver and its hooks, the stand-in games, the benchmarks'
#     programs, the exe's resource script): they may include Windows' headers.
#   palvex_walls()
#     Once, after the last target: builds the check and the walls below.
#
# The check (cmake/palvex_include_check.cmake) reads every #include in main/,
# app/, game/, display/, platform/, resources/, tests/ and bench/, and fails the
# build, before any target compiles (every target of the build waits for it)
# and again whenever one of those files changes, with one line for each
# include that breaks a rule, naming the file, the line and the rule:
#   - a layer's file includes only what its layer may use, as declared above
#     ("display/display_mode_switcher.cpp:3: includes "app/tool_state.h":
#     display/ may use only platform/ (the seam)"); each file of main/, app/,
#     game/, display/ and platform/ is in a layer's folder;
#   - no include climbs, anywhere: a header is named by its path from the top,
#     never with "." or "..", never by an absolute path, and never by a quoted
#     name that is found beside the including file, since a quoted name is
#     looked up there first, past every wall;
#   - Windows' headers (<windows.h> and every win*.h, *api.h, the headers of
#     Windows' other libraries that a program reaches for: commctrl.h,
#     shellapi.h, d3d9.h, dxgi.h, tlhelp32.h...; in any case) are included
#     only by the WINDOWS layers and palvex_windows_code.
# The CTest layers.forbidden_includes puts each kind of forbidden include into
# a copy of the tree and checks that the check names its rule.
#
# The walls: a layer's target finds only the headers it may use, through
# forwarding headers in an include root of its own (build/layers/TARGET/),
# never through the source tree, so that an include the check let through
# still fails to compile; each header of a layer's own folders is compiled on
# its own in that root too. The tests see the whole tree.

function(palvex_layer target name)
  cmake_parse_arguments(PARSE_ARGV 2 layer "WINDOWS" "" "OWN;USES;HEADERS")
  set_property(GLOBAL APPEND PROPERTY palvex_layers ${target})
  set_property(GLOBAL PROPERTY palvex_layer_${target}_name "${name}")
  set_property(GLOBAL PROPERTY palvex_layer_${target}_own ${layer_OWN})
  set_property(GLOBAL PROPERTY palvex_layer_${target}_uses ${layer_USES})
  set_property(GLOBAL PROPERTY palvex_layer_${target}_headers ${layer_HEADERS})
  set_property(GLOBAL PROPERTY palvex_layer_${target}_windows ${layer_WINDOWS})
endfunction()

function(palvex_windows_code)
  set_property(GLOBAL APPEND PROPERTY palvex_windows_code ${ARGN})
endfunction()

function(palvex_forward path text)
  # Written only when it changes, so that nothing rebuilds for nothing.
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

# The include root of one layer's target, and its headers compiled alone.
function(palvex_wall target)
  get_property(own_folders GLOBAL PROPERTY palvex_layer_${target}_own)
  get_property(uses GLOBAL PROPERTY palvex_layer_${target}_uses)
  get_property(single GLOBAL PROPERTY palvex_layer_${target}_headers)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  set(own)
  foreach(folder IN LISTS own_folders)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND own ${headers})
  endforeach()
  set(reachable ${own} ${single})
  foreach(folder IN LISTS uses)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND reachable ${headers})
  endforeach()
  # A folder's lists of rows (*.def, included inside a declaration with a
  # macro defined for its rows) are reached like its headers but never compiled
  # on their own.
  foreach(folder IN LISTS own_folders uses)
    file(GLOB lists RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.def)
    list(APPEND reachable ${lists})
  endforeach()
  foreach(header IN LISTS reachable)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${header})
      palvex_forward(${root}/${header} "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
    else()
      palvex_forward(${root}/${header} "#include \"${CMAKE_BINARY_DIR}/generated/${header}\"\n")
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
    get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  else()
    target_include_directories(${target} PRIVATE ${root})
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  endif()

  set(checks)
  foreach(header IN LISTS own)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(check ${CMAKE_BINARY_DIR}/layers/${target}-headers/${name}.cpp)
    palvex_forward(${check} "#include \"${header}\"\n")
    list(APPEND checks ${check})
  endforeach()
  if(checks)
    add_library(${target}_headers OBJECT ${checks})
    target_include_directories(${target}_headers PRIVATE ${root})
    if(definitions)
      target_compile_definitions(${target}_headers PRIVATE ${definitions})
    endif()
    add_dependencies(${target} ${target}_headers)
  endif()
endfunction()

# Every target made in DIRECTORY and below.
function(palvex_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    palvex_targets_below(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(palvex_walls)
  # The rules, for the check: written from the layers declared above.
  get_property(layers GLOBAL PROPERTY palvex_layers)
  get_property(windows_code GLOBAL PROPERTY palvex_windows_code)
  set(rules "# Written by cmake/palvex_layers.cmake from the layers of CMakeLists.txt.\n")
  string(APPEND rules "set(palvex_layers ${layers})\n")
  string(APPEND rules "set(palvex_windows_code ${windows_code})\n")
  foreach(target IN LISTS layers)
    foreach(field name own uses headers windows)
      get_property(value GLOBAL PROPERTY palvex_layer_${target}_${field})
      string(APPEND rules "set(palvex_layer_${target}_${field} \"${value}\")\n")
    endforeach()
  endforeach()
  set(rules_file ${CMAKE_BINARY_DIR}/layers/rules.cmake)
  palvex_forward(${rules_file} "${rules}")

  set(scanned)
  foreach(folder main app game display platform resources tests bench)
    foreach(extension h hpp cpp cc c rc def inc in)
      list(APPEND scanned ${PROJECT_SOURCE_DIR}/${folder}/*.${extension})
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${scanned})
  set(stamp ${CMAKE_BINARY_DIR}/layers/includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPALVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DPALVEX_RULES=${rules_file} -P ${PROJECT_SOURCE_DIR}/cmake/palvex_include_check.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${rules_file} ${PROJECT_SOURCE_DIR}/cmake/palvex_include_check.cmake
    COMMENT "Checking every #include against the layers' rules"
    VERBATIM)
  add_custom_target(palvex_includes DEPENDS ${stamp})

  palvex_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS layers)
    if(TARGET ${target})
      palvex_wall(${target})
      if(TARGET ${target}_headers)
        list(APPEND targets ${target}_headers)
      endif()
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT target STREQUAL "palvex_includes")
      add_dependencies(${target} palvex_includes)
    endif()
  endforeach()
endfunction()
