# The module boundary: every shared object has a private copy of the layers that it links.

# qado_link_whole(<target> <layer>...)
# Links layers with all their objects, so that the registrations which run at load are kept.
# Name them from the top down, or CMake repeats some and their symbols collide.
function(qado_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  list(JOIN ARGN "," layers)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${layers}")
endfunction()

# qado_export_only(<target> <symbol pattern>...)
# Keeps every other symbol inside the module. Hidden visibility alone lets the standard library's
# unique symbols out, and those keep dlclose from ever unloading it.
function(qado_export_only target)
  list(JOIN ARGN "; " symbols)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${symbols}; local: *; };\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE LINKER:--version-script=${script} LINKER:--as-needed)
  # Clang leaves the sanitizer runtime to the executable.
  if(NOT QADO_FUZZ)
    target_link_options(${target} PRIVATE LINKER:-z,defs)
  endif()
endfunction()

# qado_set_runpath(<target> <path>)
# Where the module finds the libraries beside it once installed. The build tree has the same layout,
# so the module is built with that path: a path rewritten at install is padded in the build tree
# with empty entries, which the loader reads as the working directory.
function(qado_set_runpath target path)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH ${path} BUILD_WITH_INSTALL_RPATH ON)
endfunction()

# qado_add_agent_library(<name> SOURCES <file>... EXPORTS <symbol pattern>... [LINK <target>...])
# A stand-in for one of the agent's libraries. The layers link it as Agent::<name>.
function(qado_add_agent_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;EXPORTS;LINK")
  add_library(agent_${name} SHARED ${arg_SOURCES})
  add_library(Agent::${name} ALIAS agent_${name})
  target_link_libraries(agent_${name} PRIVATE qado_headers ${arg_LINK})
  qado_export_only(agent_${name} ${arg_EXPORTS})
  qado_set_runpath(agent_${name} $ORIGIN)
  install(TARGETS agent_${name} LIBRARY DESTINATION lib COMPONENT stand-ins EXCLUDE_FROM_ALL)
endfunction()
