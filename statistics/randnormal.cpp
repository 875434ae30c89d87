/*
 * Draws one normal variate, advancing the shared engine mt.
 */
#include "signals/random_source.hpp"
#include "statistics/statistics.hpp"

#include <random>

double Statistics::randnormal(double sigma) {
  std::normal_distribution<double> normal(0.0, sigma);
  return normal(mt);
}
