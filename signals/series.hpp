#pragma once

// Series is a shared type of the ground floor; this header stays so that
// existing includes go on working.

#include "toolbox/series.hpp"
