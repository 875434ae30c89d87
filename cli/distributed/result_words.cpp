/*
 * Flattens results into a run of words and rebuilds them by reading the words back in the order
 * they were written. The words carry no field names, so a put function and its get partner must
 * list the same fields in the same order; a swap on one side alone shifts or mixes up values
 * without an error at that point. A window nests a whole set of measures, and a cover result nests
 * its trials, with a count ahead of each list.
 */
#include "cli/distributed/result_words.hpp"

#include <cstddef>
#include <cstdint>

namespace rpcover::cli {
namespace {

// Negative values survive the trip: the conversion wraps modulo 2^64, so -1 travels as 2^64 - 1
// and as_signed turns it back into -1.
std::uint64_t as_word(std::int64_t value) { return static_cast<std::uint64_t>(value); }
std::int64_t as_signed(std::uint64_t word) { return static_cast<std::int64_t>(word); }

}  // namespace

// Every field in declaration order; a field added to RqaMeasures belongs here too (the
// distributed runs' end-to-end tests compare whole result files and would miss it).
void put_measures(WordWriter& writer, const RqaMeasures& m) {
  writer.put(std::uint64_t{m.n});
  writer.put(std::uint64_t{m.excluded});
  writer.put(m.recurrent);
  writer.put(m.cells);
  for (const double value : {m.RR, m.DET, m.L}) writer.put(value);
  writer.put(std::uint64_t{m.Lmax});
  for (const double value : {m.DIV, m.ENTR, m.LAM, m.TT}) writer.put(value);
  writer.put(std::uint64_t{m.Vmax});
  for (const double value : {m.VENTR, m.MRT}) writer.put(value);
  writer.put(std::uint64_t{m.Wmax});
  writer.put(m.WENTR);
  writer.put(m.W_div);
  writer.put(m.NMPRT);
  for (const double value : {m.RATIO, m.TREND}) writer.put(value);
  // The histograms vary in length, and get_measures reads them without being told how long they
  // are, so each span's length has to travel with it.
  writer.put(std::span<const std::uint64_t>(m.histograms.diagonal));
  writer.put(std::span<const std::uint64_t>(m.histograms.vertical));
  writer.put(std::span<const std::uint64_t>(m.histograms.white));
  writer.put(std::span<const std::uint64_t>(m.diagonals.recurrent));
  writer.put(std::span<const std::uint64_t>(m.diagonals.cells));
}

// Each read moves the reader on, so every field gets a statement of its own, which fixes the order
// of the reads.
RqaMeasures get_measures(WordReader& reader) {
  RqaMeasures m;
  m.n = reader.word();
  m.excluded = reader.word();
  m.recurrent = reader.word();
  m.cells = reader.word();
  m.RR = reader.number();
  m.DET = reader.number();
  m.L = reader.number();
  m.Lmax = reader.word();
  m.DIV = reader.number();
  m.ENTR = reader.number();
  m.LAM = reader.number();
  m.TT = reader.number();
  m.Vmax = reader.word();
  m.VENTR = reader.number();
  m.MRT = reader.number();
  m.Wmax = reader.word();
  m.WENTR = reader.number();
  m.W_div = reader.number();
  m.NMPRT = reader.word();
  m.RATIO = reader.number();
  m.TREND = reader.number();
  m.histograms.diagonal = reader.words();
  m.histograms.vertical = reader.words();
  m.histograms.white = reader.words();
  m.diagonals.recurrent = reader.words();
  m.diagonals.cells = reader.words();
  return m;
}

void put_window(WordWriter& writer, const WindowMeasures& window) {
  writer.put(std::uint64_t{window.start});
  // The measures take a varying number of words, so the threshold after them has no fixed offset
  // and can be reached only by reading the measures first.
  put_measures(writer, window.measures);
  writer.put(window.threshold.eps);
  writer.put(window.threshold.rate);
}

WindowMeasures get_window(WordReader& reader) {
  WindowMeasures window;
  window.start = reader.word();
  window.measures = get_measures(reader);
  window.threshold.eps = reader.number();
  window.threshold.rate = reader.number();
  return window;
}

void put_cover(WordWriter& writer, const CoverResult& r) {
  writer.put(std::uint64_t{r.n});
  for (const double value : {r.mean_error, r.mean_error_over_n, r.standard_error}) {
    writer.put(value);
  }
  writer.put(as_word(r.trials));
  writer.put(as_word(r.inputs));
  writer.put(r.seed);
  writer.put(std::uint64_t{r.exclude_target});
  // With no details this word is 0 and nothing follows it; get_cover then resizes to an empty list
  // and skips its loop.
  writer.put(std::uint64_t{r.details.size()});
  for (const CoverTrial& trial : r.details) {
    writer.put(std::uint64_t{trial.inputs.size()});
    for (const int input : trial.inputs) writer.put(as_word(input));
    writer.put(as_word(trial.target));
    writer.put(as_word(trial.error_count));
  }
}

CoverResult get_cover(WordReader& reader) {
  CoverResult r;
  r.n = reader.word();
  r.mean_error = reader.number();
  r.mean_error_over_n = reader.number();
  r.standard_error = reader.number();
  // Read as signed first and narrowed after, so a value that fits an int comes back unchanged,
  // sign included.
  r.trials = static_cast<int>(as_signed(reader.word()));
  r.inputs = static_cast<int>(as_signed(reader.word()));
  r.seed = reader.word();
  r.exclude_target = reader.word() != 0;
  r.details.resize(reader.word());
  for (CoverTrial& trial : r.details) {
    trial.inputs.resize(reader.word());
    for (int& input : trial.inputs) input = static_cast<int>(as_signed(reader.word()));
    trial.target = static_cast<int>(as_signed(reader.word()));
    trial.error_count = as_signed(reader.word());
  }
  return r;
}

}  // namespace rpcover::cli
