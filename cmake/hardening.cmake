# Debian's hardening, as its own packages are built: the compiler and linker flags
# that dpkg-buildflags gives with every hardening feature on (stack protector,
# fortified libc calls, format checks, read-only relocations bound at start-up,
# position-independent code). They add checks around memory and calls only; a
# value among them that would change how a number is computed stops the
# configuration, as the program's digits depend on exact rounding.
option(MATHGALLERY_HARDENING "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" OFF)
if(NOT MATHGALLERY_HARDENING)
  return()
endif()

find_program(MATHGALLERY_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT MATHGALLERY_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "MATHGALLERY_HARDENING needs dpkg-buildflags (Debian: dpkg-dev)")
endif()

# One of dpkg-buildflags' values, with every hardening feature asked for.
function(mathgallery_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${MATHGALLERY_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  foreach(unsafe ${MATHGALLERY_INEXACT_FLAGS})  # cmake/exact_float_flags.cmake
    string(FIND " ${value} " " ${unsafe} " at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "dpkg-buildflags' ${name} has ${unsafe}, which changes the "
                          "program's arithmetic: ${value}")
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

mathgallery_buildflags(CPPFLAGS cppflags)
mathgallery_buildflags(CXXFLAGS cxxflags)
mathgallery_buildflags(LDFLAGS ldflags)
# Fortified calls need optimisation: a build type without it gets -O2 from CXXFLAGS.
string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${ldflags}")
endforeach()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardened with dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
