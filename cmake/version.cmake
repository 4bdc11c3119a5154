# Writes OUTPUT, the program's version with the commit it is built from where
# SOURCE_DIR is a git checkout, run at every build so a new commit shows at
# once; the file is rewritten only when the text changes.
set(text "${VERSION}")
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      set(text "${VERSION} (commit ${commit}, with changes)")
    else()
      set(text "${VERSION} (commit ${commit})")
    endif()
  endif()
endif()
set(content "#include \"version.h\"\n\nconst char velmiran_version[] = \"${text}\";\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
