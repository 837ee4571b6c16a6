# cmake --install into a fresh prefix must give P/bin/ravelbox, P/bin/ravelbox-lab
# and their pages in P/share/man/man1, and the installed programs must be the
# real ones.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(program "${PREFIX}/${BINDIR}/ravelbox")
set(page "${PREFIX}/${MANDIR}/man1/ravelbox.1")
set(lab "${PREFIX}/${BINDIR}/ravelbox-lab")
set(lab_page "${PREFIX}/${MANDIR}/man1/ravelbox-lab.1")
foreach(f "${program}" "${page}" "${lab}" "${lab_page}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}\ninstall said:\n${out}")
  endif()
endforeach()

# Without a terminal the installed program refuses with its own message.
execute_process(COMMAND "${program}" any-argument
                INPUT_FILE /dev/null
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "Requires EGA or VGA display.\n")
  message(FATAL_ERROR "installed program: exit ${rc}, output [${out}] [${err}]")
endif()

# The installed lab answers for itself.
execute_process(COMMAND "${lab}" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^ravelbox-lab [0-9]")
  message(FATAL_ERROR "installed lab: exit ${rc}, output [${out}] [${err}]")
endif()

file(REMOVE_RECURSE "${PREFIX}")
