# Installs the game into a fresh prefix and starts the installed program headless from elsewhere:
# it must find its own data and get as far as the title screen, which asks the consent question at
# the end of its build. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

foreach(f bin/gloamstead share/gloamstead/arcade.xml share/gloamstead/English.xml
          share/gloamstead/graphic/hd/window.ean share/gloamstead/sounds/HO1.ogg
          share/applications/gloamstead.desktop share/icons/hicolor/48x48/apps/gloamstead.png
          share/icons/hicolor/256x256/apps/gloamstead.png share/doc/gloamstead/CREDITS.txt
          share/doc/gloamstead/licenses/fonts-noto-color-emoji.txt)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()
foreach(f share/gloamstead/contact_sheet.png share/gloamstead/.content-stamp share/gloamstead/icons)
  if(EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install holds the build's own ${f}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/gloamstead.desktop
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the desktop entry does not validate: ${out}")
  endif()
endif()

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
