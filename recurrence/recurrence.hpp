#pragma once

// Recurrence-plot analysis: the recurrence matrix, its rate and picture, packed
// bit columns, the logic-cover search, its error statistics and column
// comparisons.

#include "recurrence/column_compare.hpp"     // recurrenceplot_diff_*, recurrenceplot_get_neighbours
#include "recurrence/embedding.hpp"          // recurrenceplot_embed
#include "recurrence/error_count.hpp"        // search_error_count, ErrorCountWorkspace
#include "recurrence/error_rate.hpp"         // error_rate
#include "recurrence/packed_column.hpp"      // col2uchar, rec_* operations, PackedColumnOwner
#include "recurrence/picture.hpp"            // save_rec_png
#include "recurrence/rate.hpp"               // get_dotratio
#include "recurrence/recurrence_matrix.hpp"  // RecurrenceMatrix, DistanceMatrix
#include "recurrence/search.hpp"             // search_ex
#include "recurrence/tokusin.hpp"            // Tokusin
#include "toolbox/toolbox.hpp"               // C::vectornormalize
