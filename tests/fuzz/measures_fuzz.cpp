// Fuzz target of the recurrence measures: a short series of small quantized values (many
// equal distances, cells on the threshold) and any embedding, norm, comparison, Theiler
// window and line minimum give the same counts, histograms and measures as the dense
// reference built cell by cell.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "phase/phase_space.hpp"
#include "phase/recurrence_rule.hpp"
#include "rqa/quantify.hpp"
#include "tests/rqa/dense_reference.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "measures fuzz: %s differs from the dense reference\n", what);
  std::abort();
}

bool same_value(double got, double want) {
  if (std::isnan(want)) return std::isnan(got);
  return std::abs(got - want) <= 1e-12 * std::max(1.0, std::abs(want));
}

}  // namespace

// Bytes 0-7 choose the parameters, every further byte one sample (k / 4 for k in 0..7).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const rpcover::EmbeddingOptions embedding{1 + data[0] % 3, 1 + data[1] % 3};
  const rpcover::RecurrenceRule rule{
      static_cast<rpcover::Norm>(data[2] % 3),
      data[3] % 2 ? rpcover::Comparison::less_equal : rpcover::Comparison::less,
      (1 + data[4] % 16) / 4.0};
  rpcover::RqaOptions options;
  options.theiler = data[5] % 5;
  options.lmin = 1 + data[6] % 3;
  options.vmin = 1 + data[7] % 3;
  options.threads = data[7] >= 224 ? 2 : 1;  // mostly one: a thread start costs more than a case
  std::vector<double> series;
  for (std::size_t k = 8; k < size && series.size() < 130; ++k)
    series.push_back((data[k] % 8) / 4.0);
  const std::size_t span = static_cast<std::size_t>((embedding.dimension - 1) * embedding.delay);
  if (series.size() <= span) return 0;
  const rpcover::PhaseSpace space = rpcover::embed(series, embedding);
  const rpcover::RqaMeasures got = rpcover::rqa(space, rule, options);
  const rpcover::RqaMeasures want =
      dense::measures(dense::plot(space, space, rule), options.theiler, options.lmin, options.vmin);
  if (got.n != want.n || got.recurrent != want.recurrent || got.cells != want.cells)
    fail("a count");
  if (got.histograms.diagonal != want.histograms.diagonal) fail("the diagonal histogram");
  if (got.histograms.vertical != want.histograms.vertical) fail("the vertical histogram");
  if (got.histograms.white != want.histograms.white) fail("the white histogram");
  const auto g = rpcover::measure_fields(got);
  const auto w = rpcover::measure_fields(want);
  for (std::size_t k = 0; k < g.size(); ++k) {
    if (!same_value(g[k].second, w[k].second)) fail(g[k].first.data());
  }
  return 0;
}
