# Writes OUTPUT, the program's version with the commit it is built from:
# COMMIT where the build was told it (a package built from a copy of the
# tree), else what git says of SOURCE_DIR ("-dirty" for uncommitted changes).
# Run at every build so that a new commit shows at once; the file is
# rewritten only when its text changes.
if(NOT COMMIT AND GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12 --exclude=*
                  OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(COMMIT "")
  endif()
endif()
set(text "${VERSION}")
if(COMMIT)
  set(text "${VERSION} (commit ${COMMIT})")
endif()
file(CONFIGURE OUTPUT ${OUTPUT}
     CONTENT "#include \"version.h\"\n\nconst char velmiran_version[] = \"${text}\";\n")
