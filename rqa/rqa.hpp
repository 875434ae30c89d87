#pragma once

// Recurrence quantification: the line measures of recurrence, cross and joint plots, several
// thresholds in one pass, sliding windows, and the split of one plot into mergeable pieces.
// The measures follow the textbook conventions; see rqa/rqa_measures.hpp for each one.

#include "phase/phase.hpp"        // the phase space, the recurrence rule and the thresholds
#include "rqa/excluded_rqa.hpp"   // rqa_excluding
#include "rqa/given_plot.hpp"     // BitMatrix, rqa_of_plot
#include "rqa/neighbour_rqa.hpp"  // neighbour_rqa
#include "rqa/partition.hpp"  // rqa_work_units, rqa_work_cost, rqa_partial, merge_partials, finish_partial
#include "rqa/plot_files.hpp"    // read_plot_file, read_npy_plot, read_pbm_plot
#include "rqa/quantify.hpp"      // rqa, cross_rqa, joint_rqa, rqa_thresholds
#include "rqa/rqa_measures.hpp"  // RqaMeasures, LineHistograms, measure_fields
#include "rqa/rqa_options.hpp"   // RqaOptions
#include "rqa/windowed.hpp"      // windowed_rqa, WindowMeasures
