#pragma once

// Recurrence-plot analysis: the recurrence matrix, its rate and picture, packed
// bit columns, the logic-cover search, its error statistics and column
// comparisons.

#include "recurrence/embedding.hpp"          // recurrenceplot_embed
#include "recurrence/picture.hpp"            // save_rec_png
#include "recurrence/rate.hpp"               // get_dotratio
#include "recurrence/recurrence_matrix.hpp"  // RecurrenceMatrix, DistanceMatrix
#include "toolbox/toolbox.hpp"               // C::vectornormalize
