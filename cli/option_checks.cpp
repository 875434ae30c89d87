/*
 * Checks option values while the command line is parsed and tells whether two output names mean
 * one place. The validators follow the convention of CLI11: an empty string accepts the value, any
 * other text is the error shown.
 */
#include "cli/option_checks.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "phase/recurrence_rule.hpp"

namespace rpcover::cli {

const CLI::Validator& not_negative() {
  static const CLI::Validator validator(
      [](std::string& text) -> std::string {
        // Leading blanks are skipped so that " -1" is caught as well; "-0" is refused too, as only
        // the sign is looked at.
        const std::size_t first = text.find_first_not_of(" \t");
        if (first != std::string::npos && text[first] == '-') {
          return fmt::format("must be 0 or more, not {}", text);
        }
        return {};
      },
      "");
  return validator;
}

CLI::Validator thrown_message_check(std::function<void(const std::string&)> parse,
                                    const std::string& name) {
  return CLI::Validator(
      [parse = std::move(parse)](std::string& text) -> std::string {
        try {
          parse(text);
        } catch (const std::invalid_argument& e) {
          // Other exception types pass through and are not reported as a bad value.
          return e.what();
        }
        return {};
      },
      name);
}

const CLI::Validator& norm_check() {
  static const CLI::Validator validator =
      thrown_message_check([](const std::string& text) { parse_norm(text); }, "NORM");
  return validator;
}

bool same_output(const std::string& a, const std::string& b) {
  const auto standard = [](const std::string& p) { return p.empty() || p == "-"; };
  if (standard(a) || standard(b)) return standard(a) && standard(b);
  std::error_code error;
  // Comparing normalised paths also works for files not yet written: "out/../a.csv" equals
  // "a.csv".
  const std::filesystem::path x = std::filesystem::absolute(a, error).lexically_normal();
  const std::filesystem::path y = std::filesystem::absolute(b, error).lexically_normal();
  if (x == y) return true;
  struct stat first {
  }, second{};
  // Catches links, whose names differ while device and inode agree; both files must exist for
  // this.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace rpcover::cli
