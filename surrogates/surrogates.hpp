#pragma once

// Surrogate series and tests of significance against them.

#include "surrogates/plot_measures.hpp"        // rqa_measure_function, cover_measure_function
#include "surrogates/significance.hpp"         // test_significance, MeasureTest, ThresholdPolicy
#include "surrogates/surrogate_generator.hpp"  // SurrogateGenerator, Surrogate, make_surrogates
#include "surrogates/surrogate_options.hpp"    // SurrogateMethod, SurrogateOptions
#include "surrogates/twins.hpp"                // Twins, find_twins, twin_path
