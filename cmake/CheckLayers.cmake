cmake_minimum_required(VERSION 3.20)

# Fails when a source file includes a header of a layer that its own layer does not link,
# a header of a room (sub-folder) of its layer that its own room may not use, or a
# third-party header that belongs to another layer. Run as
#   cmake -DSOURCE_DIR=<repository>/src -P cmake/CheckLayers.cmake
# The build runs it before compiling anything, and so does the test command.

# Each layer and the layers it may include, itself first. The order is the floor plan:
# every layer links the ones listed after it.
set(layers errors text bytes files keys codec config issuing gui cli)
set(allowed_text    text)
set(allowed_errors  errors text)
set(allowed_bytes   bytes errors text)
set(allowed_files   files bytes errors text)
set(allowed_keys    keys files bytes errors text)
set(allowed_codec   codec keys files bytes errors text)
set(allowed_config  config codec keys files bytes errors text)
set(allowed_issuing issuing config codec keys files bytes errors text)
set(allowed_gui     gui issuing config codec keys files bytes errors text)
set(allowed_cli     cli issuing config codec keys files bytes errors text)

# The rooms of issuing/ and the rooms each may include, itself first. Rules and inspection
# never reach the procedures or the pages; procedures never reach the pages.
set(rooms_issuing display rules inspection register frontend procedures pages)
set(allowed_issuing_display    display)
set(allowed_issuing_rules      rules display)
set(allowed_issuing_inspection inspection rules display)
set(allowed_issuing_register   register inspection rules display)
set(allowed_issuing_frontend   frontend display)
set(allowed_issuing_procedures procedures frontend register inspection rules display)
set(allowed_issuing_pages      pages procedures frontend register inspection rules display)

# Third-party headers and the one layer that may include them.
set(owner_cryptopp keys)
set(owner_p11kit   keys)
set(owner_sqlite3  config)
set(owner_Qt       gui)
set(owner_CLI      cli)
set(owner_nlohmann cli)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

# The room of a file: the first sub-folder below its layer, empty for a file at the layer's top.
function(room_of layer file out)
  file(RELATIVE_PATH relative ${SOURCE_DIR}/${layer} ${file})
  set(room "")
  if(relative MATCHES "^([a-z]+)/")
    set(room ${CMAKE_MATCH_1})
  endif()
  set(${out} ${room} PARENT_SCOPE)
endfunction()

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    room_of(${layer} ${file} room)
    if(DEFINED rooms_${layer} AND NOT room IN_LIST rooms_${layer})
      list(APPEND violations "${file}: not in a room of ${layer}/ (${rooms_${layer}})")
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      set(owner "")
      if(line MATCHES "\"([a-z]+)/([a-z]+/)?[^\"]+\"")
        set(target_layer ${CMAKE_MATCH_1})
        string(REPLACE "/" "" target_room "${CMAKE_MATCH_2}")
        if(NOT target_layer IN_LIST allowed_${layer})
          list(APPEND violations "${file}: ${line} (${layer}/ may not include ${target_layer}/)")
        elseif(target_layer STREQUAL layer AND DEFINED rooms_${layer}
               AND NOT target_room IN_LIST allowed_${layer}_${room})
          list(APPEND violations "${file}: ${line} (${layer}/${room}/ may not include ${layer}/${target_room}/)")
        endif()
      elseif(line MATCHES "<cryptopp/")
        set(owner ${owner_cryptopp})
      elseif(line MATCHES "<p11-kit/")
        set(owner ${owner_p11kit})
      elseif(line MATCHES "<sqlite3\\.h>")
        set(owner ${owner_sqlite3})
      elseif(line MATCHES "<Q[A-Za-z]+>")
        set(owner ${owner_Qt})
      elseif(line MATCHES "<CLI/")
        set(owner ${owner_CLI})
      elseif(line MATCHES "<nlohmann/")
        set(owner ${owner_nlohmann})
      endif()
      if(owner AND NOT owner STREQUAL layer)
        list(APPEND violations "${file}: ${line} (only ${owner}/ includes this)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes that point up or across the floor plan:\n${text}")
endif()
