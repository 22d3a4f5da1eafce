# cmake --install into a fresh prefix gives a program that runs, its editing
# helper and its default settings beside it and its manual page; a second install
# keeps settings the user has edited.
# Run as cmake -DBUILD=... -DSOURCE=... -DPREFIX=... -P this.
# check(MESSAGE condition...): ends the test with MESSAGE unless the condition holds.
function(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

function(install_zeb)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  check("cmake --install failed (${status}):\n${output}" status EQUAL 0)
endfunction()

# The installed zeb on the sample log, on a terminal of its own (zeb reads its keys
# from nothing else) made by script(1), where "q" ends it at the menu; it runs in a
# directory of its own for its index files.
function(run_installed_zeb out)
  set(work ${PREFIX}-work)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND printf q
                  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                          script -qec "exec '${PREFIX}/bin/zeb' '${SOURCE}/examples/sample.log'" /dev/null
                  WORKING_DIRECTORY ${work}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  check("the installed zeb ended with ${status}:\n${output}" status EQUAL 0)
  file(GLOB left RELATIVE ${work} ${work}/*)
  list(LENGTH left count)
  check("the installed zeb left ${left} behind" count EQUAL 0)
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
install_zeb()
foreach(file bin/zeb bin/zeb-edit bin/zeb-edit-convert bin/zeb.cfg share/man/man1/zeb.1)
  check("${file} is not installed" EXISTS ${PREFIX}/${file})
endforeach()
# Without its one argument the helper names it: it runs, so it was installed as a program.
execute_process(COMMAND ${PREFIX}/bin/zeb-edit RESULT_VARIABLE status ERROR_VARIABLE output)
check("the installed zeb-edit does not run (${status}): ${output}" status EQUAL 2 AND output MATCHES "usage")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/examples/zeb.cfg ${PREFIX}/bin/zeb.cfg
                RESULT_VARIABLE differs)
check("the installed zeb.cfg is not examples/zeb.cfg" differs EQUAL 0)

run_installed_zeb(output)
# The sample log's first two groups fill the first two rows of the menu.
foreach(text "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01" "fj.questions.misc"
             "japan.comp.sys.pc.software.questions" "fj.comp.misc")
  string(FIND "${output}" "${text}" at)
  check("the installed zeb did not show \"${text}\":\n${output}" at GREATER -1)
endforeach()

# Settings the user changed survive a second install, and the installed program
# reads them: with vsize 3 the menu holds two groups, not the third.
file(APPEND ${PREFIX}/bin/zeb.cfg "vsize = 3\r\n")
file(READ ${PREFIX}/bin/zeb.cfg edited)
install_zeb()
file(READ ${PREFIX}/bin/zeb.cfg after)
check("a second install replaced the edited zeb.cfg" edited STREQUAL after)
run_installed_zeb(output)
string(FIND "${output}" "japan.comp.sys.pc.software.questions" second)
string(FIND "${output}" "fj.comp.misc" third)
check("the installed zeb did not take vsize = 3 from its zeb.cfg:\n${output}"
      second GREATER -1 AND third EQUAL -1)
