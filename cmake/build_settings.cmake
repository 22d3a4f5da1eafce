# Run at every build, with DEFAULT_CFG and DIR set: copies the default zeb.cfg
# into DIR, beside the built program, only when none is there, so that a rebuild
# never puts the default over settings the user has changed.
if(NOT EXISTS "${DIR}/zeb.cfg")
  file(COPY "${DEFAULT_CFG}" DESTINATION "${DIR}")
endif()
