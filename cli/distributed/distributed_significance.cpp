/*
 * Runs a surrogate significance test with the surrogates shared out over the ranks. Every rank
 * builds the same kind of generator from the series, but only rank 0 measures the data itself.
 * Each rank then measures its range of surrogates and flattens them to words, which rank 0
 * gathers, unpacks in surrogate order and passes to significance_result. A job that is not
 * distributed goes straight to test_significance.
 */
#include "cli/distributed/distributed_significance.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/work_split.hpp"
#include "surrogates/surrogate_generator.hpp"

namespace rpcover::cli {

namespace {

// One surrogate as words: its iterations, its spectral error, then its values.
void append_words(const SurrogateMeasures& s, std::vector<std::uint64_t>& words) {
  // Widening through the signed type keeps a negative count intact: -1 travels as all one bits and
  // reads back as -1.
  words.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(s.iterations)));
  words.push_back(std::bit_cast<std::uint64_t>(s.spectral_error));
  // Only the values travel, not their names, so measure must return its values in the same order
  // for the data and for each surrogate.
  for (const NamedValue& v : s.values) words.push_back(std::bit_cast<std::uint64_t>(v.value));
}

}  // namespace

std::optional<SignificanceResult> distributed_significance(const MpiContext& context,
                                                           std::span<const double> series,
                                                           const MeasureFunction& measure,
                                                           const SignificanceOptions& options) {
  SignificanceOptions mine = options;
  mine.surrogate.threads = context.threads(options.surrogate.threads);
  if (!context.distributed()) return test_significance(series, measure, mine);
  if (options.surrogates < 1) throw std::invalid_argument("surrogates must be 1 or more");
  const SurrogateGenerator generator =
      agreed(context, [&] { return SurrogateGenerator(series, mine.surrogate); });
  // The other ranks hold an empty list here, so data.size() is meaningful on rank 0 alone.
  const std::vector<NamedValue> data = agreed(
      context, [&] { return context.is_root() ? measure(series) : std::vector<NamedValue>{}; });
  const auto shares = even_ranges(options.surrogates, static_cast<std::size_t>(context.size()));
  const UnitRange share = shares[static_cast<std::size_t>(context.rank())];
  std::vector<std::uint64_t> words = agreed(context, [&] {
    std::vector<std::uint64_t> out;
    for (const SurrogateMeasures& s :
         measure_surrogates(generator, measure, share.begin, share.end, mine.surrogate.threads)) {
      append_words(s, out);
    }
    return out;
  });
  const auto all = gather_to_root(context, std::move(words));
  return agreed(context, [&]() -> std::optional<SignificanceResult> {
    if (!context.is_root()) return std::nullopt;
    // Words per surrogate, two of them for the iterations and the spectral error. With 3 values it
    // is 5, so surrogate 2 of a rank starts at word 10 and its values at word 12.
    const std::size_t per = data.size() + 2;
    std::vector<SurrogateMeasures> surrogates;
    for (std::size_t rank = 0; rank < all.size(); ++rank) {
      // Checked before unpacking, since the pointer arithmetic below would read past the end of a
      // block that is too short.
      if (all[rank].size() != shares[rank].size() * per) {
        throw std::runtime_error("rank " + std::to_string(rank) +
                                 ": measures of another shape than the data's");
      }
      for (std::size_t i = 0; i < shares[rank].size(); ++i) {
        const std::uint64_t* w = all[rank].data() + i * per;
        // Starts as a copy of the data's measures to get the names, then the loop overwrites each
        // value with the surrogate's own.
        SurrogateMeasures s{data, static_cast<int>(static_cast<std::int64_t>(w[0])),
                            std::bit_cast<double>(w[1])};
        for (std::size_t m = 0; m < data.size(); ++m)
          s.values[m].value = std::bit_cast<double>(w[2 + m]);
        surrogates.push_back(std::move(s));
      }
    }
    return significance_result(data, surrogates, mine);
  });
}

}  // namespace rpcover::cli
