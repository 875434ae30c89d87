#pragma once

// What the processor running the program can do, asked once.

namespace rpcover {

// Returns whether this processor runs AVX2 instructions; false off x86-64 and on compilers
// without the probe.
bool cpu_has_avx2();

// Returns whether this processor runs the AVX-512 foundation, doubleword/quadword, byte/word
// and vector-length instructions (the set of the wide tile kernels); false off x86-64 and on
// compilers without the probe.
bool cpu_has_avx512();

}  // namespace rpcover
