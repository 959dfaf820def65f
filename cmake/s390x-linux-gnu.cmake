# Cross build for s390x Linux, a big-endian processor, with Debian's cross compiler,
# run under qemu (tools/setup.sh installs what it needs: install_cross s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MATHGALLERY_CROSS_TRIPLET s390x-linux-gnu)
set(MATHGALLERY_CROSS_MULTIARCH s390x-linux-gnu)
set(MATHGALLERY_CROSS_DEBIAN_ARCH s390x)
set(MATHGALLERY_CROSS_LOADER ld64.so.1)
set(MATHGALLERY_CROSS_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
