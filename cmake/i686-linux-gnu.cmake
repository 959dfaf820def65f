# Cross build for 32-bit x86 Linux with Debian's cross compiler (tools/setup.sh
# installs what it needs: install_cross i386). An x86-64 machine runs its programs
# itself. Its floating point is the x87 unit's, with excess precision: the program's
# digits must not depend on it.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MATHGALLERY_CROSS_TRIPLET i686-linux-gnu)
set(MATHGALLERY_CROSS_MULTIARCH i386-linux-gnu)
set(MATHGALLERY_CROSS_DEBIAN_ARCH i386)
set(MATHGALLERY_CROSS_LOADER ld-linux.so.2)
set(MATHGALLERY_CROSS_EMULATOR "")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
