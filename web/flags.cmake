# The browser build's settings, for emcmake cmake -S . -B build-web (make web).
# -O2 without link-time optimisation, which measured slower here. C++
# exceptions are JavaScript ones: they must cross a suspended call (ASYNCIFY),
# and wasm exceptions with ASYNCIFY crash this binaryen.
set(CMAKE_BUILD_TYPE Release)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
set(VELMIRAN_SDL OFF CACHE BOOL "Build the SDL2 window backend" FORCE)
set(BUILD_TESTING OFF CACHE BOOL "Build the tests")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# memset and memcpy as single instructions.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
# Build-time tools run under node; emcmake's emulator line carries a flag that
# the Node.js of this system no longer takes.
find_program(VELMIRAN_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMIRAN_NODE})
