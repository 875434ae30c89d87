#pragma once

// The library's results written as words for the trip between ranks, and read back exactly.

#include "cli/distributed/words.hpp"
#include "cover/cover_estimate.hpp"
#include "rqa/rqa_measures.hpp"
#include "rqa/windowed.hpp"

namespace rpcover::cli {

// Writes every field of `measures`, histograms included.
void put_measures(WordWriter& writer, const RqaMeasures& measures);
// Returns measures written by put_measures.
RqaMeasures get_measures(WordReader& reader);

void put_window(WordWriter& writer, const WindowMeasures& window);
WindowMeasures get_window(WordReader& reader);

// Writes every field of `result`, its trial details included.
void put_cover(WordWriter& writer, const CoverResult& result);
CoverResult get_cover(WordReader& reader);

}  // namespace rpcover::cli
