// Measures how the error of the logic-cover search depends on the series
// length at the threshold given as the only argument: for the logistic map and
// the rescaled AR(1) process, one line "N value" per length N = 100 .. 9975
// in .lenscan-<threshold>-<signal>.csv, the value being the mean error of 400
// searches with 30 inputs divided by N. A missing argument, or one that reads
// as 0, prints the usage line and exits with status 255.

#include "programs/experiment.hpp"
#include "programs/result_file.hpp"
#include "programs/sweep_steps.hpp"
#include "recurrence/recurrence.hpp"
#include "signals/signals.hpp"
#include "toolbox/standard_streams.hpp"
#include "toolbox/toolbox.hpp"
#include "toolbox/warn_and_exit.hpp"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <string>

namespace {

// glibc raises its mmap threshold up to 32 MiB each time a large block is
// freed, after which the matrices of the middle lengths come from the heap
// and stay resident after their release; a fixed threshold keeps every matrix
// in its own mapping, returned to the system as soon as it goes.
void return_released_matrices() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// Writes one line per swept length into `file`, each from a fresh Series of
// that length made by `make`.
template <class Make>
void sweep(rpcover::detail::ResultFile& file, double threshold, Make make) {
  for (const int n : rpcover::detail::sweep_lengths()) {
    // Built inside the step so that the previous length's matrix is gone
    // before the next one is allocated.
    RecurrenceMatrix matrix = recurrenceplot_embed(make(n), threshold);
    file.write_line(n, rpcover::detail::relative_error(matrix, rpcover::detail::sweep_inputs));
  }
}

}  // namespace

int main(int argc, char** argv) {
  rpcover::guard_standard_streams();
  C c;
  return_released_matrices();
  const double threshold = argc > 1 ? std::atof(argv[1]) : 0.0;
  if (threshold == 0) {
    rpcover::detail::warn_and_exit("./.lenscan recrate");
  }
  const std::string prefix = ".lenscan-" + c.ftoa(threshold) + "-";
  rpcover::detail::ResultFile logistic(prefix + "logistic.csv");
  sweep(logistic, threshold, rpcover::detail::logistic_series);
  rpcover::detail::ResultFile ar(prefix + "ar.csv");
  sweep(ar, threshold, [&c](int n) { return rpcover::detail::rescaled_ar_series(c, n); });
  return 0;
}
