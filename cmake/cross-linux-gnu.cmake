# What the cross toolchains share: Debian's cross compiler for MATHGALLERY_CROSS_TRIPLET,
# the target's libpng, zlib and MPFR unpacked by tools/setup.sh (install_cross) into
# build-cross-libraries/MATHGALLERY_CROSS_DEBIAN_ARCH, and the programs linked to run
# from there: their loader and C library are the cross compiler's own
# (/usr/TRIPLET/lib), the other libraries the unpacked ones, found through the
# program's RPATH. So a program runs as it is, on this machine's kernel directly
# (i386) or under qemu-user (MATHGALLERY_CROSS_EMULATOR), with no loader or library
# of this machine's in the way; binfmt need not be registered.
#
# A toolchain file sets, then includes this one:
#   CMAKE_SYSTEM_PROCESSOR
#   MATHGALLERY_CROSS_TRIPLET      the compiler's prefix, and its folder in /usr
#   MATHGALLERY_CROSS_MULTIARCH    Debian's library folder name (lib/NAME)
#   MATHGALLERY_CROSS_DEBIAN_ARCH  Debian's architecture name
#   MATHGALLERY_CROSS_LOADER       the dynamic loader's file name
#   MATHGALLERY_CROSS_EMULATOR     the command that runs the target's programs; empty
#                                  when this machine runs them itself
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MATHGALLERY_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MATHGALLERY_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${MATHGALLERY_CROSS_MULTIARCH})

get_filename_component(mathgallery_target_libraries
  "${CMAKE_CURRENT_LIST_DIR}/../build-cross-libraries/${MATHGALLERY_CROSS_DEBIAN_ARCH}" ABSOLUTE)
set(mathgallery_c_library /usr/${MATHGALLERY_CROSS_TRIPLET})

# Headers and libraries of the target only, never the build machine's; programs (the
# build's tools) of the build machine.
set(CMAKE_FIND_ROOT_PATH ${mathgallery_target_libraries} ${mathgallery_c_library})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Debian keeps the headers that differ between processors (GMP's) in include/MULTIARCH.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${mathgallery_target_libraries}/usr/include/${MATHGALLERY_CROSS_MULTIARCH})
# pkg-config (MPFR, for the tests) reads the unpacked packages' files only.
set(ENV{PKG_CONFIG_LIBDIR} ${mathgallery_target_libraries}/usr/lib/${MATHGALLERY_CROSS_MULTIARCH}/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${mathgallery_target_libraries})

set(mathgallery_library_path
  ${mathgallery_c_library}/lib
  ${mathgallery_target_libraries}/usr/lib/${MATHGALLERY_CROSS_MULTIARCH}
  ${mathgallery_target_libraries}/lib/${MATHGALLERY_CROSS_MULTIARCH})
list(JOIN mathgallery_library_path : mathgallery_library_path)
# An RPATH rather than a RUNPATH: it also finds the libraries' own libraries (MPFR's GMP).
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,--dynamic-linker=${mathgallery_c_library}/lib/${MATHGALLERY_CROSS_LOADER} -Wl,--disable-new-dtags -Wl,-rpath,${mathgallery_library_path} -Wl,-rpath-link,${mathgallery_library_path}")

# ctest and the tests' own child programs run every program built here through it.
if(MATHGALLERY_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MATHGALLERY_CROSS_EMULATOR})
endif()
