#include "recurrence/recurrence.hpp"
#include "signals/signals.hpp"
#include "statistics/statistics.hpp"
#include "toolbox/toolbox.hpp"

#include <iostream>

// Uses one function of every subsystem through the installed headers and
// library, checking values that are known exactly.
int main() {
  C c;
  Statistics statistics;
  const Series series = setchaos_logistic(3, 4.0, 0.5);  // 0.5, 1, 0
  RecurrenceMatrix matrix = recurrenceplot_embed(series, 0.6);
  const bool ok = get_dotratio(matrix) * 9.0 == 7.0 && c.ftoa(0.03) == "0.03" &&
                  statistics.median(&series) == 0.5;
  std::cout << (ok ? "consumer ok" : "consumer: unexpected values") << std::endl;
  return ok ? 0 : 1;
}
