# A relink of zeb keeps the zeb.cfg beside it as the user edited it, and the next
# build puts the default there again once it is deleted. Whatever settings were
# there before the test are put back at its end. Run, with no other test running
# (they run the program this relinks), as
# cmake -DBUILD=... -DSOURCE=... -DPROGRAM=... -P this.
get_filename_component(dir ${PROGRAM} DIRECTORY)
set(cfg ${dir}/zeb.cfg)
set(saved ${dir}/zeb.cfg.before-relink-test)
set(edited ${dir}/zeb.cfg.edited-by-relink-test)
set(failures "")

macro(copy from to)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to})
endmacro()

macro(relink)
  file(REMOVE ${PROGRAM})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target zeb
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT EXISTS ${PROGRAM})
    string(APPEND failures "the relink failed (${status}):\n${output}\n")
  endif()
endmacro()

macro(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    string(APPEND failures "${what}\n")
  endif()
endmacro()

copy(${cfg} ${saved})
file(APPEND ${cfg} "vsize = 3\r\n")
copy(${cfg} ${edited})
relink()
expect_same(${cfg} ${edited} "a relink put something over the edited zeb.cfg")

file(REMOVE ${cfg})
relink()
expect_same(${cfg} ${SOURCE}/examples/zeb.cfg "a build did not put the default zeb.cfg in place of none")

copy(${saved} ${cfg})
file(REMOVE ${saved} ${edited})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
