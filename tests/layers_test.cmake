# Every include of support/ in a layer names the layer itself or one below it.
# Run as: cmake -DSOURCE_DIR=<tree> -DLAYERS=<layer:below,below|...> -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" layers "${LAYERS}")
set(known)
foreach(entry ${layers})
  string(REGEX REPLACE ":.*" "" layer "${entry}")
  list(APPEND known ${layer})
endforeach()
set(faults 0)
foreach(entry ${layers})
  string(REGEX REPLACE ":.*" "" layer "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" allowed "${entry}")
  string(REPLACE "," ";" allowed "${allowed}")
  list(APPEND allowed ${layer})
  file(GLOB_RECURSE files ${SOURCE_DIR}/support/${layer}/*.cpp ${SOURCE_DIR}/support/${layer}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"support/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"support/([^/\"]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        message(SEND_ERROR "${shown}: the ${layer} layer includes ${used}: ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
# Inside the platform layer the hosts stand apart: the POSIX and the Windows
# host never include each other, and the terminal code (which the POSIX and
# the web host share) never includes the Windows host nor the POSIX host. The
# web host's own part (web/) may use the POSIX host and the terminal code but
# never the Windows host, and nothing else includes it. What all hosts use
# lives in platform/ itself and includes no host. Of the runtime, only each
# host's start makes that host's devices. Each rule: files (below support/),
# then the host folders of platform/ they must not include.
set(host_rules
  "platform/posix/*:windows,web"
  "platform/windows/*:posix,terminal,web"
  "platform/terminal/*:posix,windows,web"
  "platform/web/*:windows"
  "platform/*:posix,terminal,windows,web"
  "runtime/posix_program.cpp:windows"
  "runtime/windows_program.cpp:posix,terminal,web"
  "runtime/*:posix,terminal,windows,web")
set(host_starts runtime/posix_program.cpp runtime/windows_program.cpp)
foreach(rule ${host_rules})
  string(REGEX REPLACE ":.*" "" pattern "${rule}")
  string(REGEX REPLACE "^[^:]*:" "" banned "${rule}")
  string(REPLACE "," ";" banned "${banned}")
  # A folder's own files (platform/* is the root's, not its hosts'); the
  # runtime's shared files leave out the starts, which have rules of their own.
  file(GLOB files LIST_DIRECTORIES false ${SOURCE_DIR}/support/${pattern})
  foreach(file ${files})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    string(REGEX REPLACE "^support/" "" inside "${shown}")
    if(pattern STREQUAL "runtime/*" AND inside IN_LIST host_starts)
      continue()
    endif()
    if(NOT file MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"support/platform/[^/\"]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"support/platform/([^/\"]+)/.*" "\\1" used "${line}")
      if(used IN_LIST banned)
        message(SEND_ERROR "${shown}: it includes platform/${used}: ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB folders LIST_DIRECTORIES true ${SOURCE_DIR}/support/*)
foreach(folder ${folders})
  get_filename_component(name ${folder} NAME)
  if(IS_DIRECTORY ${folder} AND NOT name IN_LIST known)
    message(SEND_ERROR "support/${name} is a folder but no layer")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
