// Measures how the error of the logic-cover search falls as the search gets
// more input columns: for each of four signals of 500 samples, one recurrence
// plot at the threshold 0.03 and one line "k value" per k = 2 .. 50 in
// .colscan-<signal>.csv, the value being the mean error of 400 searches with
// k inputs divided by 500.

#include "programs/experiment.hpp"
#include "programs/result_file.hpp"
#include "recurrence/recurrence.hpp"
#include "signals/signals.hpp"
#include "toolbox/standard_streams.hpp"
#include "toolbox/toolbox.hpp"

#include <deque>
#include <string>

namespace {

constexpr int length = 500;

// Returns the named signal's Series, the AR series rescaled into [0, 1].
Series make_signal(C& c, const std::string& name) {
  if (name == "logistic") {
    return rpcover::detail::logistic_series(length);
  }
  if (name == "ar") {
    return rpcover::detail::rescaled_ar_series(c, length);
  }
  if (name == "sine") {
    return setlinear_sine(length, 0.15707963267948966);
  }
  return setrandom(length);
}

}  // namespace

int main() {
  rpcover::guard_standard_streams();
  C c;
  // Every file stays open until the program ends.
  std::deque<rpcover::detail::ResultFile> files;
  for (const std::string name : {"logistic", "ar", "sine", "random"}) {
    RecurrenceMatrix matrix =
        recurrenceplot_embed(make_signal(c, name), rpcover::detail::snapshot_threshold);
    rpcover::detail::ResultFile& file = files.emplace_back(".colscan-" + name + ".csv");
    for (int k = 2; k <= 50; ++k) {
      file.write_line(k, rpcover::detail::relative_error(matrix, k));
    }
  }
  return 0;
}
