# Installs the build into a staging folder (with DESTDIR, as packagers do) and checks that both
# programs are on the PATH, run through their links, and that the icon, the desktop entry and the
# man page are where desktops and man look for them.
# Usage: cmake -DBUILD_DIR=... -DSTAGE=... -P check_install.cmake
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/vexlora
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(root ${STAGE}/opt/vexlora)
foreach(path bin/vexlora bin/vexlora-batch lib/vexlora/vexlora lib/vexlora/vexlora-batch
             lib/vexlora/libvexlora-batch-engine.so
             share/icons/hicolor/scalable/apps/vexlora.svg share/applications/vexlora.desktop
             share/man/man1/vexlora-batch.1)
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# The man page installed is the one generated from the program's declarations.
file(READ ${root}/share/man/man1/vexlora-batch.1 installed_page)
file(READ ${BUILD_DIR}/man/vexlora-batch.1 generated_page)
if(NOT installed_page STREQUAL generated_page)
  message(FATAL_ERROR "share/man/man1/vexlora-batch.1 is not the generated page")
endif()
foreach(program vexlora vexlora-batch)
  if(NOT IS_SYMLINK ${root}/bin/${program})
    message(FATAL_ERROR "bin/${program} is not a link into lib/vexlora")
  endif()
endforeach()
execute_process(COMMAND ${root}/bin/vexlora-batch --version OUTPUT_VARIABLE version
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version MATCHES "^vexlora-batch [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "vexlora-batch --version through bin/: ${result} '${version}'")
endif()
# A command the program hands to its engine: found beside the program through the link.
execute_process(COMMAND ${root}/bin/vexlora-batch --no-such-option RESULT_VARIABLE result
                OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT errors MATCHES "usage: vexlora-batch")
  message(FATAL_ERROR "vexlora-batch's engine through bin/: ${result} '${errors}'")
endif()
file(REMOVE_RECURSE ${STAGE})
