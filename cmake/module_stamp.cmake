# Writes OUTPUT, a header defining VELMIRAN_MODULE_STAMP: the version and a
# hash of the headers the programs and the window module are built from
# (HEADERS, separated by |), so that a module from other sources is told
# apart. Rewritten only when it changes, so that nothing rebuilds for nothing.
string(REPLACE "|" ";" headers "${HEADERS}")
list(SORT headers)
set(sums "")
foreach(header ${headers})
  file(SHA256 ${header} sum)
  string(APPEND sums ${sum})
endforeach()
string(SHA256 hash "${VERSION}${sums}")
string(SUBSTRING ${hash} 0 16 hash)
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "#define VELMIRAN_MODULE_STAMP \"${VERSION}-${hash}\"\n")
