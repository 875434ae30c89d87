#pragma once

// The value lists a sweep runs over.

#include <string>
#include <string_view>
#include <vector>

namespace rpcover::cli {

// Returns whether `text` is a range (holds a ':') rather than one value.
bool is_range(std::string_view text);

// Returns the K values of "A:B:K" from A to B (both ends exactly), evenly spaced or, when
// `logarithmic`, evenly spaced in log (A, B > 0), each value between the ends rounded to 12
// significant digits so that it prints and is used as a user would write it (0.1 rather than
// 0.09999999999999998). "A" alone gives {A}. Throws UsageError
// naming `option` for text that is not of that form, K < 1, K > 100000, a non-finite end or a
// logarithmic range with an end <= 0.
std::vector<double> real_range(std::string_view option, std::string_view text, bool logarithmic);

// Returns A, A + S, ... up to B of "A:B" (S = 1) or "A:B:S"; "A" alone gives {A}. Throws
// UsageError naming `option` for text that is not of that form, A > B, S < 1, or more than
// 100000 values.
std::vector<long long> integer_range(std::string_view option, std::string_view text);

}  // namespace rpcover::cli
