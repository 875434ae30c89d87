#pragma once

#include <random>

// The process-wide engine, seeded from time() during static initialisation.
// It is never reseeded by the library; tests may seed it to repeat a stream.
extern std::mt19937 mt;

// Returns a real uniform on [0, x) drawn from mt; x must be > 0.
double randuniform(double x);

// Returns an integer uniform on 0, 1, ..., a (both ends included) drawn from
// mt; a must be >= 0.
int randuniform(int a);
