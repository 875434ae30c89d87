/*
 * Converts the library's result structs into named records, either one record for a summary or a
 * list with one per trial, line length, diagonal or node. The functions keep no state and the
 * order of the fields they build is the order of the output columns. Integers are given an
 * explicit 64-bit type so that each picks the intended alternative of Value.
 */
#include "cli/result_records.hpp"

#include <algorithm>

namespace rpcover::cli {

Record measures_record(const RqaMeasures& measures) {
  Record record;
  for (const auto& [name, value] : measure_fields(measures)) {
    // The longest lines and NMPRT are counts: written as integers.
    const bool count = name == "Lmax" || name == "Vmax" || name == "Wmax" || name == "NMPRT";
    // The cast makes a count such as Lmax an unsigned value, while the other measures keep their
    // type.
    record.push_back(
        {std::string(name), count ? Value{static_cast<std::uint64_t>(value)} : Value{value}});
  }
  return record;
}

Record cover_record(const CoverResult& result) {
  return {
      {"mean_error", result.mean_error},         {"mean_error_over_n", result.mean_error_over_n},
      {"standard_error", result.standard_error}, {"trials", std::int64_t{result.trials}},
      {"inputs", std::int64_t{result.inputs}},   {"seed", std::uint64_t{result.seed}}};
}

std::vector<Record> cover_trial_records(const CoverResult& result) {
  std::vector<Record> records;
  records.reserve(result.details.size());
  for (std::size_t t = 0; t < result.details.size(); ++t) {
    const CoverTrial& trial = result.details[t];
    records.push_back(
        {{"trial", std::uint64_t{t}},
         {"inputs", std::vector<std::int64_t>(trial.inputs.begin(), trial.inputs.end())},
         {"target", std::int64_t{trial.target}},
         {"error_count", std::int64_t{trial.error_count}}});
  }
  return records;
}

// The index into each histogram is the line length, so entry 0 is skipped. With sizes 4, 3 and 1
// the rows run from length 1 to 3; if all three are empty there are no rows.
std::vector<Record> histogram_records(const LineHistograms& histograms) {
  const std::size_t longest =
      std::max({histograms.diagonal.size(), histograms.vertical.size(), histograms.white.size()});
  // The histograms may differ in size; a length past the end of one counts as zero lines instead
  // of reading out of bounds.
  const auto at = [](const std::vector<std::uint64_t>& h, std::size_t l) {
    return l < h.size() ? h[l] : std::uint64_t{0};
  };
  std::vector<Record> records;
  for (std::size_t l = 1; l < longest; ++l) {
    records.push_back({{"length", std::uint64_t{l}},
                       {"diagonal", at(histograms.diagonal, l)},
                       {"vertical", at(histograms.vertical, l)},
                       {"white", at(histograms.white, l)}});
  }
  return records;
}

std::vector<Record> diagonal_rate_records(const RqaMeasures& measures) {
  const std::vector<double> rates = diagonal_rates(measures);
  std::vector<Record> records;
  records.reserve(rates.size());
  // The same k indexes the rates and both count arrays, which must be at least as long as `rates`.
  for (std::size_t k = 0; k < rates.size(); ++k) {
    records.push_back({{"k", std::uint64_t{k}},
                       {"recurrent", measures.diagonals.recurrent[k]},
                       {"cells", measures.diagonals.cells[k]},
                       {"RR", rates[k]}});
  }
  return records;
}

Record network_record(const NetworkGlobal& global) {
  return {{"edges", global.edges},
          {"edge_density", global.edge_density},
          {"transitivity", global.transitivity},
          {"clustering", global.clustering},
          {"average_path_length", global.average_path_length},
          {"diameter", std::uint64_t{global.diameter}},
          {"connected_pairs", global.connected_pairs},
          {"components", std::uint64_t{global.components}},
          {"largest_component", std::uint64_t{global.largest_component}},
          {"assortativity", global.assortativity}};
}

std::vector<Record> node_records(const NetworkNodes& nodes) {
  std::vector<Record> records;
  records.reserve(nodes.degree.size());
  // The degree list sets the number of rows, so the other lists must be at least as long.
  for (std::size_t i = 0; i < nodes.degree.size(); ++i) {
    Record record = {{"node", std::uint64_t{i}},
                     {"degree", std::uint64_t{nodes.degree[i]}},
                     {"local_rate", nodes.recurrence_rate[i]},
                     {"clustering", nodes.clustering[i]},
                     {"closeness", nodes.closeness[i]}};
    // The test is on the whole list, so either every row has this field or none has, as the rows
    // of one table need the same fields.
    if (!nodes.betweenness.empty()) record.push_back({"betweenness", nodes.betweenness[i]});
    records.push_back(std::move(record));
  }
  return records;
}

// `first` is taken by value, so the caller's record is unchanged unless moved in. Names that occur
// in both records are kept twice.
Record joined(Record first, const Record& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace rpcover::cli
