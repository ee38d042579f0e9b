# Where an install puts things, relative to its prefix. The installed program
# finds its share folder from its own place with these, so an install works
# wherever its prefix ends up (a package, `cmake --install --prefix`, DESTDIR,
# an unpacked .deb); nothing of the configure-time prefix is compiled in.

function(ludora_relative_to_prefix out full)
  file(RELATIVE_PATH relative "${CMAKE_INSTALL_PREFIX}" "${full}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

ludora_relative_to_prefix(LUDORA_INSTALL_SHARE_DIR "${CMAKE_INSTALL_FULL_DATADIR}/ludora")
# The folders a program of Ludora may be installed to: the commands in bin, a
# helper program in libexec (or libexec/ludora, lib/ludora).
set(LUDORA_INSTALL_PROGRAM_DIRS "")
foreach(full ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/ludora
             ${CMAKE_INSTALL_FULL_LIBDIR}/ludora)
  ludora_relative_to_prefix(relative "${full}")
  list(APPEND LUDORA_INSTALL_PROGRAM_DIRS "${relative}")
endforeach()
list(REMOVE_DUPLICATES LUDORA_INSTALL_PROGRAM_DIRS)
# One string for the compiler: bin:libexec:libexec/ludora:...
string(REPLACE ";" ":" LUDORA_INSTALL_PROGRAM_DIRS "${LUDORA_INSTALL_PROGRAM_DIRS}")
