# Writes OUTPUT, the source of mandelVersion(): PROJECT_VERSION, followed by
# git describe of SOURCE_DIR when the sources are a git checkout of their
# own (a tarball unpacked inside some other repository must not take that
# repository's version). Leaves the file alone when the text has not
# changed, so an unchanged tree does not relink.
set(version "${PROJECT_VERSION}")
if(EXISTS ${SOURCE_DIR}/.git)
  execute_process(
    COMMAND git describe --tags --always --dirty
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE describe
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE status)
  if(status EQUAL 0 AND NOT describe STREQUAL "")
    string(APPEND version " (git ${describe})")
  endif()
endif()
set(text "// Written by the build; see src/shared/version.cmake.\n#include \"shared/version.h\"\n\nconst char *mandelVersion() { return \"${version}\"; }\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
