#pragma once

// Recurrence-plot analysis, its parts in the order of the pipeline: the
// recurrence matrix of a series (with its rate and picture), its columns packed
// into bits, the logic-cover search over packed columns, the count-only error
// path, the error rate of random searches, and the column comparisons.
//
// error_rate counts with the count-only path (search_error_count), which
// returns exactly search_ex(...).error_count without building the record; the
// tests check the two against each other on seeded random matrices.

// The includes keep the order of the pipeline.
// clang-format off
#include "recurrence/recurrence_matrix.hpp"  // RecurrenceMatrix, DistanceMatrix
#include "recurrence/embedding.hpp"          // recurrenceplot_embed
#include "recurrence/rate.hpp"               // get_dotratio
#include "recurrence/picture.hpp"            // save_rec_png
#include "recurrence/packed_column.hpp"      // col2uchar, rec_* operations, PackedColumnOwner
#include "recurrence/tokusin.hpp"            // Tokusin, the record of one search
#include "recurrence/search.hpp"             // search_ex
#include "recurrence/error_count.hpp"        // search_error_count, ErrorCountWorkspace
#include "recurrence/error_rate.hpp"         // error_rate
#include "recurrence/column_compare.hpp"     // recurrenceplot_diff_*, recurrenceplot_get_neighbours
#include "toolbox/toolbox.hpp"               // C::vectornormalize
// clang-format on
