# Installs the game into a fresh prefix as the README does (stripped) and starts the installed
# program headless from elsewhere: it must find its own data and get as far as the title screen,
# which asks the consent question at the end of its build. The desktop entry and the software
# centres' metadata must validate.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DREADELF=... -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(app share/applications/org.gloamstead.game.desktop)
set(metainfo share/metainfo/org.gloamstead.game.metainfo.xml)
foreach(f bin/gloamstead share/gloamstead/arcade.xml share/gloamstead/English.xml
          share/gloamstead/graphic/hd/window.ean share/gloamstead/sounds/HO1.ogg ${app} ${metainfo}
          share/icons/hicolor/48x48/apps/gloamstead.png share/icons/hicolor/256x256/apps/gloamstead.png
          share/doc/gloamstead/CREDITS.txt share/doc/gloamstead/licenses/fonts-noto-color-emoji.txt)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()
foreach(f share/gloamstead/contact_sheet.png share/gloamstead/contact_sheet_B.png share/gloamstead/contact_sheet_C.png
          share/gloamstead/.content-stamp share/gloamstead/icons)
  if(EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install holds the build's own ${f}")
  endif()
endforeach()

# Debug information and the symbol table are for the build tree; they made the program ten times
# its size.
execute_process(COMMAND ${READELF} --section-headers --wide ${PREFIX}/bin/gloamstead
  RESULT_VARIABLE rc OUTPUT_VARIABLE sections ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf cannot read the installed program: ${err}")
endif()
if(sections MATCHES "\\.debug_|\\.symtab")
  message(FATAL_ERROR "the installed program is not stripped:\n${sections}")
endif()

# A validator the install must satisfy; it must be there, or the check would pass unseen.
function(validate tool)
  find_program(path ${tool} NO_CACHE)
  if(NOT path)
    message(FATAL_ERROR "${tool} is missing (scripts/setup.sh --test installs it)")
  endif()
  execute_process(COMMAND ${path} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tool} ${ARGN} fails: ${out}")
  endif()
endfunction()
validate(desktop-file-validate ${PREFIX}/${app})
validate(appstreamcli validate --no-net ${PREFIX}/${metainfo})

set(save ${PREFIX}/save)
file(MAKE_DIRECTORY ${save})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=GLOAMSTEAD_DATA --unset=GLOAMSTEAD_SAVE_DIR
                        ${PREFIX}/bin/gloamstead --headless --frames 900 --save-dir ${save}
  WORKING_DIRECTORY ${save} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game did not start (${rc}): ${out}")
endif()
set(log "")
if(EXISTS ${save}/gloamstead.log)
  file(READ ${save}/gloamstead.log log)
endif()
if(log MATCHES "cannot load|missing")
  message(FATAL_ERROR "the installed game could not load its files:\n${log}")
endif()
if(NOT EXISTS ${save}/sdk-calls.jsonl)
  message(FATAL_ERROR "the installed game never built its title screen:\n${log}")
endif()
file(READ ${save}/sdk-calls.jsonl calls)
if(NOT calls MATCHES "requiresDataConsentOptIn")
  message(FATAL_ERROR "the installed game never built its title screen:\n${calls}")
endif()
file(REMOVE_RECURSE ${PREFIX})
