// TILVARAN_SSE2 is 1 where the compiler targets SSE2 (always on x86-64), with
// its intrinsics included, and 0 elsewhere: there the blitters' and the
// fills' vector rows run in their scalar forms.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define TILVARAN_SSE2 1
#else
#define TILVARAN_SSE2 0
#endif
