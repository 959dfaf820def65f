# embed_file(OUTPUT_CPP INPUT SYMBOL): writes OUTPUT_CPP, defining the bytes of INPUT
# as `extern const unsigned char SYMBOL[]` and their number as `SYMBOL_size`, so that
# a file the program needs is part of its binary rather than read from an installed
# path. Made again when INPUT changes.
function(embed_file output input symbol)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  "
         bytes "${bytes}")
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Made by cmake/embed_file.cmake from ${input}.
#include <cstddef>

extern const unsigned char ${symbol}[] = {
  ${bytes}
};
extern const std::size_t ${symbol}_size = ${size};
")
endfunction()
