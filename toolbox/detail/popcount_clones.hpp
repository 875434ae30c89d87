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

// RPCOVER_BIT_SCAN_CLONES marks a function that walks bits (counts, finds and clears them): as
// RPCOVER_POPCOUNT_CLONES, with a third build for processors of the x86-64-v3 level, whose
// bit-scan, and-not and reset-lowest-bit instructions and 256-bit vectors make a bit walk and
// a pass over 64 words a few instructions shorter each.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define RPCOVER_BIT_SCAN_CLONES \
  __attribute__((flatten, target_clones("default", "popcnt", "arch=x86-64-v3")))
#else
#define RPCOVER_BIT_SCAN_CLONES
#endif
