# One static library per layer, linked in one direction only.
#
#   zintara_layer(<folder> [LINKS <lower folders...>] [QT <Qt targets...>])
#
# makes zintara_<folder> from <folder>/, linking the libraries of the lower
# folders it names. Each library's rank is one above the highest layer it
# links, and a layer may only name layers declared before it, so the graph
# cannot run upward. Both at configure time and before every build of the
# library, its sources are checked: a header may only be included from the
# layer's own folder and the folders it links (directly), so an include
# that runs upward or sideways stops the build with the offending lines.
set_property(GLOBAL PROPERTY ZINTARA_LAYERS "")

function(zintara_layer folder)
  cmake_parse_arguments(L "" "" "LINKS;QT" ${ARGN})
  get_property(_declared GLOBAL PROPERTY ZINTARA_LAYERS)
  foreach(_lower IN LISTS L_LINKS)
    if(NOT _lower IN_LIST _declared)
      message(FATAL_ERROR "Layer ${folder} links ${_lower}, which is not a lower layer (declared so far: ${_declared})")
    endif()
  endforeach()
  set(_target zintara_${folder})
  add_library(${_target} STATIC)
  target_include_directories(${_target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${_target} PUBLIC ${L_QT} zintara_warnings)
  foreach(_lower IN LISTS L_LINKS)
    target_link_libraries(${_target} PUBLIC zintara_${_lower})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZINTARA_LAYERS ${folder})
  set_property(TARGET ${_target} PROPERTY ZINTARA_ALLOWED_FOLDERS ${folder} ${L_LINKS})
  add_subdirectory(${folder})
  zintara_check_includes(${folder})
endfunction()

function(zintara_check_includes folder)
  set(_target zintara_${folder})
  get_target_property(_allowed ${_target} ZINTARA_ALLOWED_FOLDERS)
  get_target_property(_sources ${_target} SOURCES)
  set(_paths "")
  foreach(_s IN LISTS _sources)
    if(NOT IS_ABSOLUTE "${_s}")
      set(_s "${PROJECT_SOURCE_DIR}/${folder}/${_s}")
    endif()
    list(APPEND _paths "${_s}")
  endforeach()
  # Now, so a fresh configure already refuses ...
  set(LAYER ${folder})
  set(ALLOWED ${_allowed})
  set(SOURCES ${_paths})
  set(STAMP "")
  include(${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  # ... and at every build in which a source changed.
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${_target}.includes-checked)
  # Lists travel as "|"-separated words on the command line.
  string(REPLACE ";" "|" _allowed_arg "${_allowed}")
  string(REPLACE ";" "|" _sources_arg "${_paths}")
  add_custom_command(OUTPUT ${_stamp}
                     COMMAND ${CMAKE_COMMAND} -DLAYER=${folder} "-DALLOWED=${_allowed_arg}"
                             "-DSOURCES=${_sources_arg}" -DSTAMP=${_stamp} -P
                             ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
                     DEPENDS ${_paths} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
                     COMMENT "Checking the includes of the ${folder} layer"
                     VERBATIM)
  add_custom_target(${_target}_includes DEPENDS ${_stamp})
  add_dependencies(${_target} ${_target}_includes)
endfunction()

# Stops the configuration when a library of the core links a window library,
# directly or through another library.
function(zintara_forbid_links target)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen OR NOT TARGET ${_t})
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_libs ${_t} LINK_LIBRARIES)
    get_target_property(_ilibs ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_lib IN LISTS _libs _ilibs)
      if(_lib MATCHES "Widgets|PrintSupport")
        message(FATAL_ERROR "${target} must not link ${_lib} (through ${_t})")
      endif()
      if(_lib MATCHES "^zintara_" OR _lib MATCHES "^Qt6::")
        list(APPEND _todo ${_lib})
      endif()
    endforeach()
  endwhile()
endfunction()

# Every layer links only layers declared before it, whatever a folder's own
# CMakeLists.txt added.
function(zintara_check_layer_order)
  get_property(_layers GLOBAL PROPERTY ZINTARA_LAYERS)
  set(_below "")
  foreach(_layer IN LISTS _layers)
    get_target_property(_libs zintara_${_layer} LINK_LIBRARIES)
    foreach(_lib IN LISTS _libs)
      if(_lib MATCHES "^zintara_(.*)$" AND NOT _lib STREQUAL "zintara_warnings")
        if(NOT CMAKE_MATCH_1 IN_LIST _below)
          message(FATAL_ERROR "zintara_${_layer} links ${_lib}, which is not a lower layer")
        endif()
      endif()
    endforeach()
    list(APPEND _below ${_layer})
  endforeach()
endfunction()
