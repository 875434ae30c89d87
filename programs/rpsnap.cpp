// Draws one recurrence plot of an AR(1) series: prints its recurrence rate and
// writes the picture to ../rec_ar.png.

#include "programs/experiment.hpp"
#include "recurrence/recurrence.hpp"
#include "signals/signals.hpp"
#include "toolbox/standard_streams.hpp"
#include "toolbox/toolbox.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main() {
  rpcover::guard_standard_streams();
  C c;
  const int n = 160;
  const std::string name = "ar";
  const RecurrenceMatrix matrix = recurrenceplot_embed(rpcover::detail::rescaled_ar_series(c, n),
                                                       rpcover::detail::snapshot_threshold);
  const double count = static_cast<double>((matrix.array() == true).count());
  const double rate = count / static_cast<double>(n) / static_cast<double>(n);
  std::cout << rate << std::endl;
  const std::string path = "../rec_" + name + ".png";
  try {
    save_rec_png(&matrix, path);
  } catch (const std::exception& error) {
    // The rate is already out; the failure goes to standard output like every
    // other message of the system.
    std::cout << "Write error: " << error.what() << std::endl;
    return 255;
  }
  return 0;
}
