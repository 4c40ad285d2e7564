cmake_minimum_required(VERSION 3.20)

# Fails when a source file includes a header of a layer that its own layer does not link,
# or a third-party header that belongs to another layer. Run as
#   cmake -DSOURCE_DIR=<repository>/src -P cmake/CheckLayers.cmake
# The build runs it before compiling anything, and so does the test command.

# Each layer and the layers it may include, itself first. The order is the floor plan:
# every layer links the ones listed after it.
set(allowed_errors  errors)
set(allowed_bytes   bytes errors)
set(allowed_keys    keys bytes errors)
set(allowed_codec   codec keys bytes errors)
set(allowed_config  config codec keys bytes errors)
set(allowed_issuing issuing config codec keys bytes errors)
set(allowed_gui     gui issuing config codec keys bytes errors)
set(allowed_cli     cli issuing config codec keys bytes errors)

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

set(violations "")
foreach(layer errors bytes keys codec config issuing gui cli)
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      set(owner "")
      if(line MATCHES "\"([a-z]+)/[^\"]+\"")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed_${layer})
          list(APPEND violations "${file}: ${line} (${layer}/ may not include ${CMAKE_MATCH_1}/)")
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
