/*
 * Turns a failure on one rank into an exception on every rank. The ranks first find the lowest
 * failing one, which then broadcasts its exception as a kind word followed by the message text,
 * and the others rebuild an exception from that report.
 */
#include "cli/distributed/agreement.hpp"

#include <stdexcept>
#include <string>

#include "cli/distributed/failures.hpp"
#include "cli/distributed/words.hpp"
#include "toolbox/progress.hpp"

namespace rpcover::cli {
namespace {

// The kinds of failure a rank can report, each remade as the same exception type elsewhere.
enum class Kind : std::uint64_t { data, usage, invalid_argument, cancelled };

// Rethrows the stored exception to sort it by type. Handlers are tried in order, so the
// std::exception one must follow the specific ones or it would take std::invalid_argument as plain
// data.
std::pair<Kind, std::string> describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& e) {
    return {Kind::usage, e.what()};
  } catch (const std::invalid_argument& e) {
    return {Kind::invalid_argument, e.what()};
  } catch (const Cancelled& e) {
    return {Kind::cancelled, e.what()};
  } catch (const std::exception& e) {
    return {Kind::data, e.what()};
  } catch (...) {
    return {Kind::data, "unknown failure"};
  }
}

[[noreturn]] void throw_remote(Kind kind, const std::string& message) {
  switch (kind) {
    case Kind::usage:
      throw UsageError(message);
    case Kind::invalid_argument:
      throw std::invalid_argument(message);
    case Kind::cancelled:
      // Cancelled is built without text, so the message that was sent is dropped here.
      throw Cancelled();
    case Kind::data:
      break;
  }
  throw DataError(message);
}

}  // namespace

void agree(const MpiContext& context, std::exception_ptr failure) {
  const int failing = context.lowest_flagged_rank(failure != nullptr);
  if (failing == context.size()) return;
  std::vector<std::uint64_t> report;
  if (failing == context.rank()) {
    const auto [kind, message] = describe(failure);
    WordWriter writer;
    writer.put(static_cast<std::uint64_t>(kind));
    writer.put(failing == 0 ? message : "rank " + std::to_string(failing) + ": " + message);
    report = writer.take();
  }
  context.broadcast(report, failing);
  // Must stay after the broadcast: a failing rank that left earlier would miss a collective call
  // the others are waiting in.
  if (failure) std::rethrow_exception(failure);
  WordReader reader(report);
  const auto kind = static_cast<Kind>(reader.word());
  throw_remote(kind, reader.text());
}

}  // namespace rpcover::cli
