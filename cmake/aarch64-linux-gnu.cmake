# Cross build for aarch64 Linux with Debian's cross compiler, run under qemu:
#
#   apt-get install g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user-static
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install libpng-dev:arm64 libmpfr-dev:arm64
#
# (tools/setup.sh does this: install_cross_aarch64). The programs built here run
# through CMAKE_CROSSCOMPILING_EMULATOR, so ctest and the tests' own child programs
# work as on the build machine; binfmt need not be registered.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries come from Debian's multiarch folders for arm64 (/usr/lib/aarch64-linux-gnu),
# never from the build machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# pkg-config (MPFR, for the tests) reads the arm64 packages' files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Where libc6-arm64-cross puts the aarch64 C library, its loader and libstdc++.
set(MATHGALLERY_AARCH64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH
  "The aarch64 C library's folder, for qemu's -L")
# The loader comes from the sysroot (-L); the C library and libstdc++ must come from
# the same place. libpng-dev:arm64 also brings Debian's multiarch C library
# (libc6:arm64, /lib/aarch64-linux-gnu), a newer one that the loader would find first:
# with the loader of one and the C library of the other, fork()ed children hang
# under qemu. libpng and zlib, which only the multiarch folder has, come from there.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${MATHGALLERY_AARCH64_SYSROOT}
  -E LD_LIBRARY_PATH=${MATHGALLERY_AARCH64_SYSROOT}/lib)
