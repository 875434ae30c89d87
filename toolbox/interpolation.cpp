#include "toolbox/toolbox.hpp"

#include <cmath>
#include <iostream>
#include <limits>

double C::hokan(double xmin, double xmax, const Series* table, double x) {
  const bool below = xmin > x;
  const bool above = x > xmax;
  if (below || above) {
    std::cout << "out of range at hokan." << std::endl;
  }
  if (xmax == xmin) {
    std::cout << "xmax=xmin at hokan." << std::endl;
  }
  if (table->empty()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (below) {
    return table->front();
  }
  if (above) {
    return table->back();
  }
  if (xmax == xmin) {
    return table->front();
  }
  // The position of xmax itself may round to a hair below n - 1, which would
  // blend in the sample before the last one.
  if (x == xmax) {
    return table->back();
  }
  const double last = static_cast<double>(table->size()) - 1.0;
  const double step = (xmax - xmin) / last;
  // A range of a few subnormals divides into steps that round to 0: no sample
  // lies apart from the first, as for xmin = xmax.
  if (step == 0) {
    return table->front();
  }
  const double pos = (x - xmin) / step;
  if (std::isnan(pos)) {
    return pos;
  }
  // At x = xmax rounding may put pos a hair past the last sample.
  if (pos >= last) {
    return table->back();
  }
  const auto i = static_cast<std::size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return (*table)[i + 1] * f + (*table)[i] * (1.0 - f);
}

Series C::makexaxis(double start, double end, double step) {
  const double count = std::trunc((end - start) / step) + 1;
  // A negative, NaN or oversized count has no Series; the negative size
  // makes the container refuse it with std::length_error.
  const int n = count >= 0 && count <= 2147483647.0 ? static_cast<int>(count) : -1;
  Series centres = rpcover::detail::zeroed_series(n);
  for (int i = 0; i < n; ++i) {
    centres[static_cast<std::size_t>(i)] = (step / 2.0 + start) + i * step;
  }
  return centres;
}

Series C::discrete(double start, double end, double step, double (*f)(double, void*),
                   void* context) {
  Series values;
  for (double x = start; end >= x;) {
    values.push_back(f(x, context));
    const double next = x + step;
    if (!(next > x)) {
      break;
    }
    x = next;
  }
  return values;
}

Series C::lpf(const Series* data, double a) {
  Series out(data->size());
  if (data->empty()) {
    return out;
  }
  out[0] = (*data)[0];
  for (std::size_t i = 1; i < data->size(); ++i) {
    out[i] = out[i - 1] * a + (*data)[i] * (1 - a);
  }
  return out;
}
