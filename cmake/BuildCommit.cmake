# Writes OUT, a source file naming the git commit the build is made from (with "-dirty"
# when tracked files differ from it, "unknown" outside a git checkout). Run at every build;
# the file is rewritten only when its text changes, so an unchanged commit rebuilds nothing.
set(commit "unknown")
execute_process(COMMAND git rev-parse --short=12 HEAD
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE head RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT failed AND head)
  set(commit ${head})
  execute_process(COMMAND git diff --quiet HEAD --
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE changed ERROR_QUIET)
  if(changed EQUAL 1)
    string(APPEND commit "-dirty")
  endif()
endif()
set(text "// Generated at build time: the commit this library was built from.\n#include \"process/build_info.h\"\n\nconst char* Oculomata::buildCommit() { return \"${commit}\"; }\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
