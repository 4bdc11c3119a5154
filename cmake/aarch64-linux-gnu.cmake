# The 64-bit ARM Linux cross build: Debian's cross compiler, the target's
# libraries from the arm64 packages of a multiarch system (found in
# /usr/lib/aarch64-linux-gnu by the compiler's library architecture), and
# programs run under qemu's user-mode emulator, which loads the C library from
# there too. Not with -L /usr/aarch64-linux-gnu: that takes the cross
# compiler's own loader, which does not match the multiarch C library the
# other arm64 packages bring, and a forked child then hangs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
