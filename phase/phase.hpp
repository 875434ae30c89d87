#pragma once

// Phase spaces and when their vectors recur: delay embedding, norms and comparisons, the
// threshold modes, the plot request of a front end and the picture of a plot and of its
// distances.

#include "phase/corridor_threshold.hpp"  // parse_corridor, corridor_problem
#include "phase/distance_image.hpp"      // distance_matrix, distance_image
#include "phase/gapped_request.hpp"      // GappedSpace, embed_gapped_request
#include "phase/missing_samples.hpp"     // missing_rows, excluded_vectors
#include "phase/neighbour_plot.hpp"      // NeighbourPlot, neighbour_plot
#include "phase/neighbour_request.hpp"   // neighbour_mode, request_neighbour_plot
#include "phase/phase_space.hpp"         // PhaseSpace, EmbeddingOptions, embed
#include "phase/plot_image.hpp"          // PlotImage, plot_image
#include "phase/plot_request.hpp"        // PlotRequest, prepare_request, request_parameters
#include "phase/recurrence_rule.hpp"     // Norm, Comparison, RecurrenceRule, is_recurrent
#include "phase/threshold.hpp"           // Threshold, ThresholdMode, resolve_threshold
