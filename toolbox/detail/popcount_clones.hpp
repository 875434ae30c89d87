#pragma once

// RPCOVER_POPCOUNT_CLONES marks a function that counts bits: GCC builds it twice, for the plain
// x86-64 processor and for one with the popcount instruction, and picks one at load time, so a
// count is one instruction where the processor has it, not a library call. Sanitizer builds and
// other compilers get the function once.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define RPCOVER_POPCOUNT_CLONES __attribute__((flatten, target_clones("default", "popcnt")))
#else
#define RPCOVER_POPCOUNT_CLONES
#endif
