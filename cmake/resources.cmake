# qado_languages(<variable>)
# Sets the variable to the codes of the languages that the library has texts in: en, which is built
# in, and then each translation's, in order.
function(qado_languages variable)
  file(GLOB translations CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/translations/*.po)
  set(codes en)
  foreach(translation IN LISTS translations)
    get_filename_component(code ${translation} NAME_WE)
    list(APPEND codes ${code})
  endforeach()
  set(${variable} ${codes} PARENT_SCOPE)
endfunction()

# qado_ship_with_resources(<target>)
# Appends the archive of translated catalogues to the module after linking, and installs the module.
function(qado_ship_with_resources target)
  set(tool ${PROJECT_SOURCE_DIR}/tools/catalogue.py)
  set(table ${PROJECT_SOURCE_DIR}/resources/messages.txt)
  file(GLOB translations CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/translations/*.po)

  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${tool} ${table} ${translations})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND Python3::Interpreter ${tool} archive ${table} $<TARGET_FILE:${target}>)

  # Stripping throws the archive away, so the installed file gets it once more afterwards.
  qado_set_runpath(${target} $ORIGIN)
  install(TARGETS ${target} LIBRARY DESTINATION lib COMPONENT library)
  install(CODE "
    set(module \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/$<TARGET_FILE_NAME:${target}>\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${Python3_EXECUTABLE}\" \"${tool}\" archive \"${table}\" \"\${module}\"
                    COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT library)
endfunction()
