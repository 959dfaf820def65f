# Cross build for aarch64 Linux with Debian's cross compiler, run under qemu
# (tools/setup.sh installs what it needs: install_cross aarch64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MATHGALLERY_CROSS_TRIPLET aarch64-linux-gnu)
set(MATHGALLERY_CROSS_MULTIARCH aarch64-linux-gnu)
set(MATHGALLERY_CROSS_DEBIAN_ARCH arm64)
set(MATHGALLERY_CROSS_LOADER ld-linux-aarch64.so.1)
set(MATHGALLERY_CROSS_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
