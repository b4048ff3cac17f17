# `cmake --install` of the build tree into a fresh prefix puts the program, its .desktop entry,
# the .cellora MIME entry and the icons where desktops look for them.
#   cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected bin/cellora bin/cellora-cli
  share/applications/app.cellora.desktop.desktop
  share/mime/packages/app.cellora.desktop.xml
  share/icons/hicolor/scalable/apps/app.cellora.desktop.svg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/app.cellora.desktop.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(READ ${PREFIX}/share/applications/app.cellora.desktop.desktop entry)
foreach(line "Exec=cellora %f" "Icon=app.cellora.desktop"
    "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;text/csv;application/x-cellora;")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the .desktop entry lacks: ${line}")
  endif()
endforeach()
file(READ ${PREFIX}/share/mime/packages/app.cellora.desktop.xml mime)
foreach(part "type=\"application/x-cellora\"" "<glob pattern=\"*.cellora\"/>")
  string(FIND "${mime}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the MIME entry lacks: ${part}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
