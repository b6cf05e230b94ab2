# The layers' walls. A layer's sources and headers find only the headers of
# the folders it may use: each reaches them through a forwarding header in an
# include root of the layer's own (build/layers/LAYER/), never through the
# source tree, so an #include of any other folder fails to compile, with
# every compiler. Each header of a layer's own folders is also compiled on its
# own in that root, so that headers are held to the same wall as sources.
#
#   palvex_layer(TARGET OWN folder... [USES folder...] [HEADERS header...])
#
# Folders are paths from the top (their *.h and *.def, not their sub-folders); HEADERS
# are single headers, from the top or from the build's generated/ folder.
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

function(palvex_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "OWN;USES;HEADERS")
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  set(own)
  foreach(folder IN LISTS layer_OWN)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND own ${headers})
  endforeach()
  set(reachable ${own} ${layer_HEADERS})
  foreach(folder IN LISTS layer_USES)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND reachable ${headers})
  endforeach()
  # A folder's lists of rows (*.def, included inside a declaration with a
  # macro defined for its rows) are reached like its headers but never compiled
  # on their own.
  foreach(folder IN LISTS layer_OWN layer_USES)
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
