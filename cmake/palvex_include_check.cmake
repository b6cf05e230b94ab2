# Holds every #include of the tree to the layers' rules (cmake/palvex_layers.cmake
# says which and why):
#
#   cmake -DPALVEX_SOURCE_DIR=TOP -DPALVEX_RULES=RULES -P cmake/palvex_include_check.cmake
#
# RULES is the file that palvex_walls() writes (build/layers/rules.cmake).
# Prints one line for each include that breaks a rule, FILE:LINE: what it
# includes: the rule, and fails; prints nothing when all hold.
cmake_minimum_required(VERSION 3.20)
include(${PALVEX_RULES})

set(product_folders main app game display platform)
set(our_folders ${product_folders} resources tests bench)
# Windows' headers by name, in any case: windows.h and its parts (win*.h),
# the API sets (*api.h), and the headers of Windows' other libraries.
set(windows_header
    "^(win[a-z0-9_]*|[a-z0-9_]*api|commctrl|commdlg|shellapi|shlobj|shlobj_core|shlwapi|shobjidl|\
objbase|objidl|ole2|oleauto|olectl|unknwn|tlhelp32|psapi|dbghelp|imagehlp|d2d1[a-z0-9_]*|\
d3d[a-z0-9_]*|dxgi[a-z0-9_]*|dwrite[a-z0-9_]*|dwmapi|uxtheme|mmsystem|mmreg|richedit|\
wtypes|wtypesbase|rpc|rpcndr|guiddef|initguid|sdkddkver|versionhelpers|setupapi|cfgmgr32|\
iphlpapi|ws2tcpip|mswsock|userenv|lmcons|dbt|strsafe|pathcch|ntstatus|sddl|aclapi|accctrl)\\.h$")

# The layer whose OWN folders hold FOLDER, or "".
function(layer_of folder out)
  foreach(layer IN LISTS palvex_layers)
    if(folder IN_LIST palvex_layer_${layer}_own)
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# What LAYER may use, as the messages say it.
function(uses_text layer out)
  set(parts)
  foreach(folder IN LISTS palvex_layer_${layer}_uses)
    layer_of(${folder} owner)
    if(owner)
      list(APPEND parts "${folder}/ (${palvex_layer_${owner}_name})")
    else()
      list(APPEND parts "${folder}/")
    endif()
  endforeach()
  list(APPEND parts ${palvex_layer_${layer}_headers})
  list(LENGTH parts count)
  if(count EQUAL 0)
    set(text "nothing but its own headers")
  elseif(count EQUAL 1)
    set(text "only ${parts}")
  else()
    list(POP_BACK parts last)
    list(JOIN parts ", " text)
    set(text "only ${text} and ${last}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(own_text layer out)
  set(folders)
  foreach(folder IN LISTS palvex_layer_${layer}_own)
    list(APPEND folders "${folder}/")
  endforeach()
  list(JOIN folders " and " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(is_windows_code file out)
  foreach(path IN LISTS palvex_windows_code)
    string(LENGTH "${path}/" length)
    string(SUBSTRING "${file}" 0 ${length} start)
    if(file STREQUAL path OR start STREQUAL "${path}/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(windows_layers)
foreach(layer IN LISTS palvex_layers)
  if(palvex_layer_${layer}_windows)
    own_text(${layer} folders)
    list(APPEND windows_layers "${folders} (${palvex_layer_${layer}_name})")
  endif()
endforeach()
list(JOIN windows_layers ", " windows_layers)

set(scanned)
foreach(folder IN LISTS our_folders)
  foreach(extension h hpp cpp cc c rc def inc in)
    list(APPEND scanned ${PALVEX_SOURCE_DIR}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${PALVEX_SOURCE_DIR} ${scanned})
list(SORT files)

set(broken)
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  string(REGEX REPLACE "/.*" "" top ${file})
  layer_of(${folder} layer)
  if(NOT layer AND top IN_LIST product_folders)
    list(APPEND broken "${file}: in no layer: ${folder}/ is no layer's folder (palvex_layer in CMakeLists.txt)")
  endif()
  is_windows_code(${file} windows_allowed)
  if(layer AND palvex_layer_${layer}_windows)
    set(windows_allowed TRUE)
  endif()

  file(READ ${PALVEX_SOURCE_DIR}/${file} text)
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[<\"][^>\"\n]*[>\"]" includes "${text}")
  set(rest "${text}")
  set(line 1)
  foreach(directive IN LISTS includes)
    # The directive's line: the lines before it, counted from the last one.
    string(FIND "${rest}" "${directive}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}${directive}")
    list(LENGTH newlines count)
    math(EXPR line "${line} + ${count}")
    string(LENGTH "${directive}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(REGEX MATCH "[<\"]([^>\"]*)[>\"]$" spelled "${directive}")
    set(name "${CMAKE_MATCH_1}")
    string(SUBSTRING "${spelled}" 0 1 opening)
    set(where "${file}:${line}: includes ${spelled}")
    string(REPLACE "\\" "/" path "${name}")

    # Climbing: the path it names from the top, and the rule it breaks.
    set(target "${path}")
    if(path MATCHES "^(/|[A-Za-z]:)")
      list(APPEND broken "${where}: names a header by an absolute path, past the layers' walls: name it by its path from the top of the tree")
      continue()
    elseif(path MATCHES "(^|/)\\.\\.?(/|$)")
      get_filename_component(target "${PALVEX_SOURCE_DIR}/${folder}/${path}" ABSOLUTE)
      file(RELATIVE_PATH target ${PALVEX_SOURCE_DIR} ${target})
      list(APPEND broken "${where}: climbs (\"..\" or \".\"), and a quoted name is looked up beside the including file first, past the layers' walls: name the header from the top of the tree, \"${target}\"")
    elseif(opening STREQUAL "\"" AND folder AND EXISTS ${PALVEX_SOURCE_DIR}/${folder}/${path})
      set(target "${folder}/${path}")
      list(APPEND broken "${where}: is found beside the including file, as ${target}, where a quoted name is looked up first, past the layers' walls: name the header from the top of the tree, \"${target}\"")
    endif()

    string(REGEX REPLACE "/.*" "" target_top "${target}")
    get_filename_component(target_folder "${target}" DIRECTORY)
    get_filename_component(base "${target}" NAME)
    string(TOLOWER "${base}" base)
    if(target_top IN_LIST our_folders AND target MATCHES "/")
      # Ours: a layer's file includes only what its layer may use.
      if(layer AND NOT target_folder IN_LIST palvex_layer_${layer}_own
         AND NOT target_folder IN_LIST palvex_layer_${layer}_uses
         AND NOT target IN_LIST palvex_layer_${layer}_headers)
        own_text(${layer} own)
        uses_text(${layer} uses)
        if(NOT target STREQUAL path)
          set(where "${where} (${target})")
        endif()
        list(APPEND broken "${where}: ${own} may use ${uses}")
      endif()
    elseif(base MATCHES "${windows_header}" AND NOT windows_allowed)
      list(APPEND broken "${where}: only ${windows_layers} and the Windows programs among the tests and benchmarks may include Windows' headers")
    endif()
  endforeach()
endforeach()

if(broken)
  foreach(line IN LISTS broken)
    message("${line}")
  endforeach()
  list(LENGTH broken count)
  message(FATAL_ERROR "${count} #include lines above break the layers' rules "
                      "(cmake/palvex_layers.cmake)")
endif()
