// Measures how the error of the logic-cover search depends on the recurrence
// threshold: for 49 thresholds from 0.01 growing by a factor 1.1, a fresh
// rescaled AR(1) series of 10000 samples and one line "threshold value" in
// .epsscan-ar.csv, the value being the mean error of 400 searches with 30
// inputs divided by 10000.

#include "programs/result_file.hpp"
#include "programs/sweep_steps.hpp"
#include "recurrence/recurrence.hpp"
#include "signals/signals.hpp"
#include "toolbox/standard_streams.hpp"
#include "toolbox/toolbox.hpp"

#include <string>

int main() {
  rpcover::guard_standard_streams();
  C c;
  const int length = 10000;
  const std::string name = "ar";
  rpcover::detail::ResultFile file(".epsscan-" + name + ".csv");
  for (const double threshold : rpcover::detail::sweep_thresholds()) {
    Series series = setlinear_ar_simple(length, -0.8, 0.5, 0.1);
    series = c.vectornormalize(&series, 0, 1);
    // Built inside the step so that the previous threshold's matrix is gone
    // before the next one is allocated.
    RecurrenceMatrix matrix = recurrenceplot_embed(series, threshold);
    file.write_line(threshold, error_rate(matrix, 30, 400) / 10000.0);
  }
  return 0;
}
