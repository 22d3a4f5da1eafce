# Run by cmake --install after ZEB_DEFAULT_CFG and ZEB_CFG_DIR are set: copies the
# default zeb.cfg beside the installed program only when none is there.
if(IS_ABSOLUTE "${ZEB_CFG_DIR}")
  set(cfg_dir "${ZEB_CFG_DIR}")
else()
  set(cfg_dir "${CMAKE_INSTALL_PREFIX}/${ZEB_CFG_DIR}")
endif()
# file(INSTALL) adds DESTDIR itself; the test for an existing file must too.
if(EXISTS "$ENV{DESTDIR}${cfg_dir}/zeb.cfg")
  message(STATUS "Kept: $ENV{DESTDIR}${cfg_dir}/zeb.cfg")
else()
  file(INSTALL DESTINATION "${cfg_dir}" TYPE FILE FILES "${ZEB_DEFAULT_CFG}")
endif()
