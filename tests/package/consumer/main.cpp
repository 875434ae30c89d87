#include "recurrence/recurrence.hpp"

#include <iostream>

// Embeds a tiny series and checks one known rate, so that linking and headers
// are both exercised.
int main() {
  const Series series{0.0, 0.1, 0.5};
  RecurrenceMatrix matrix = recurrenceplot_embed(series, 0.2);
  const double rate = get_dotratio(matrix);
  if (rate * 9.0 != 5.0) {
    std::cout << "unexpected rate " << rate << "\n";
    return 1;
  }
  std::cout << "consumer ok\n";
  return 0;
}
