/*
 * Constructing any C changes process-wide state: the precision of std::cout and startingtime.
 */
#include "toolbox/toolbox.hpp"

#include <ctime>
#include <iostream>

int startingtime = 0;

C::C() {
  std::cout.precision(10);
  startingtime = static_cast<int>(std::time(nullptr));
}
