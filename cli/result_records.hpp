#pragma once

// The library's results as records: one function per result type, used by every subcommand
// (and by anything else that formats the same results), so a field has one name everywhere.

#include "cli/record.hpp"
#include "cover/cover_estimate.hpp"
#include "network/network_measures.hpp"
#include "rqa/rqa_measures.hpp"

namespace rpcover::cli {

// Returns the 13 measures under their names (RR, DET, L, Lmax, DIV, ENTR, LAM, TT, Vmax,
// VENTR, MRT, Wmax, WENTR), in that order.
Record measures_record(const RqaMeasures& measures);

// Returns mean_error, mean_error_over_n, standard_error, trials, inputs, seed.
Record cover_record(const CoverResult& result);

// Returns one record per trial: trial (0-based), inputs, target, error_count.
std::vector<Record> cover_trial_records(const CoverResult& result);

// Returns one record per line length l = 1 .. the longest line of any kind: length, diagonal,
// vertical, white (the number of lines of that length).
std::vector<Record> histogram_records(const LineHistograms& histograms);

// Returns one record per distance k from the main diagonal: k, recurrent, cells, RR (NaN where
// the Theiler window leaves no cell).
std::vector<Record> diagonal_rate_records(const RqaMeasures& measures);

// Returns edges, edge_density, transitivity, clustering, average_path_length, diameter,
// connected_pairs, components, largest_component, assortativity (the node count is the "n" of
// threshold_fields).
Record network_record(const NetworkGlobal& global);

// Returns one record per node: node (0-based), degree, local_rate, clustering, closeness and,
// when they were computed, betweenness.
std::vector<Record> node_records(const NetworkNodes& nodes);

// Returns `first` followed by the fields of `second`.
Record joined(Record first, const Record& second);

}  // namespace rpcover::cli
