# Flags that give up exact IEEE arithmetic are refused before anything is built.
# -fno-fast-math undoes them while compiling, but not on the link line, where gcc
# and clang link in start-up code that sets flush-to-zero for the whole program:
# the smallest numbers would print as 0 and stop reseeding the generator.
# Also the parts of -ffast-math given alone, and contracted multiply-adds.
set(MATHGALLERY_INEXACT_FLAGS -ffast-math -Ofast -ffinite-math-only -funsafe-math-optimizations
  -fassociative-math -freciprocal-math -ffp-contract=fast)

function(mathgallery_refuse_inexact_flags)
  set(places CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS)
  set(configs ${CMAKE_CONFIGURATION_TYPES} ${CMAKE_BUILD_TYPE} Debug Release RelWithDebInfo MinSizeRel)
  list(REMOVE_DUPLICATES configs)
  foreach(config ${configs})
    string(TOUPPER ${config} config)
    list(APPEND places CMAKE_CXX_FLAGS_${config} CMAKE_EXE_LINKER_FLAGS_${config})
  endforeach()
  set(found "")
  foreach(place ${places})
    mathgallery_inexact_flags_in("${${place}}" "${place}" found)
  endforeach()
  foreach(variable CXXFLAGS LDFLAGS)
    mathgallery_inexact_flags_in("$ENV{${variable}}" "the environment's ${variable}" found)
  endforeach()
  if(found)
    list(JOIN found ", " found)
    list(JOIN MATHGALLERY_INEXACT_FLAGS " " refused)
    message(FATAL_ERROR
      "mathgallery refuses ${found}: every digit and pixel of the show needs exact IEEE "
      "arithmetic, and a flag on the link line cannot be undone (-ffast-math there turns on "
      "flush-to-zero for the whole program). Remove it; refused are ${refused}.")
  endif()
endfunction()

# Appends "FLAG in PLACE" to the list `result` for each refused flag among `flags`.
function(mathgallery_inexact_flags_in flags place result)
  separate_arguments(words UNIX_COMMAND "${flags}")
  set(list ${${result}})
  foreach(word ${words})
    if(word IN_LIST MATHGALLERY_INEXACT_FLAGS)
      list(APPEND list "${word} in ${place}")
    endif()
  endforeach()
  set(${result} ${list} PARENT_SCOPE)
endfunction()

mathgallery_refuse_inexact_flags()
