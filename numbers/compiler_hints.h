// What the number system tells the compiler about its hot paths: which functions are
// compiled into their callers, which are kept out of line, and which states cannot
// occur. Each is a hint only: without GCC or Clang the code is the same, merely slower.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MATHGALLERY_ALWAYS_INLINE [[gnu::always_inline]]
#define MATHGALLERY_NEVER_INLINE [[gnu::noinline]]
#define MATHGALLERY_UNREACHABLE() __builtin_unreachable()
#else
#define MATHGALLERY_ALWAYS_INLINE
#define MATHGALLERY_NEVER_INLINE
#define MATHGALLERY_UNREACHABLE() ((void)0)
#endif
