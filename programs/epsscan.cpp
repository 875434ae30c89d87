// Measures how the error of the logic-cover search depends on the recurrence
// threshold: for 49 thresholds from 0.01 growing by a factor 1.1, a fresh
// rescaled AR(1) series of 10000 samples and one line "threshold value" in
// .epsscan-ar.csv, the value being the mean error of 400 searches with 30
// inputs divided by 10000.

#include "programs/experiment.hpp"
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
    // Built inside the step so that the previous threshold's matrix is gone
    // before the next one is allocated.
    RecurrenceMatrix matrix =
        recurrenceplot_embed(rpcover::detail::rescaled_ar_series(c, length), threshold);
    file.write_line(threshold,
                    rpcover::detail::relative_error(matrix, rpcover::detail::sweep_inputs));
  }
  return 0;
}
