# tarvik_add_program(name): the program of the folder. Its sources but
# main.cpp form the library <name>_program that the unit tests link; main.cpp
# alone makes the program, installed to bin.
function(tarvik_add_program name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name}_program STATIC ${sources})
  target_link_libraries(${name}_program PUBLIC tarvik_support PRIVATE tarvik_warnings)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_program tarvik_warnings)
  install(TARGETS ${name} RUNTIME DESTINATION bin)

  # The C++ run-time linked in: a program that starts this often (once per
  # script) should not pay for loading it. Sanitizer builds keep it shared.
  if(EMSCRIPTEN)
    tarvik_web_program(${name})
  elseif(NOT TARVIK_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
