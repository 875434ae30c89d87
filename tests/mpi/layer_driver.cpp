// A small program of the distribution layer's own, run under mpirun by the tests of
// tests/mpi: it moves data with the layer's exchanges and fails on purpose on a chosen rank,
// printing on rank 0 what the tests compare across rank counts.
//
//   layer_driver exchange SEED        broadcasts, gathers and maps; prints what rank 0 ends with
//   layer_driver fail RANK KIND       rank RANK (or every rank for -1) throws KIND in a step
//   layer_driver kill RANK FILE       rank RANK dies by SIGKILL in a step; rank 0 would then
//                                     write FILE

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/distributed/agreement.hpp"
#include "cli/distributed/distributed_map.hpp"
#include "cli/distributed/exchange.hpp"
#include "cli/distributed/mpi_context.hpp"
#include "cli/errors.hpp"
#include "toolbox/progress.hpp"

namespace {

using rpcover::cli::MpiContext;

// Returns a fingerprint of every bit of the columns and names.
std::uint64_t fingerprint(const std::vector<std::string>& names,
                          const std::vector<std::vector<double>>& columns) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](std::uint64_t w) { hash = (hash ^ w) * 1099511628211ull; };
  for (const auto& column : columns) {
    mix(column.size());
    for (const double x : column) mix(std::bit_cast<std::uint64_t>(x));
  }
  for (const auto& name : names) {
    mix(name.size());
    for (const char c : name) mix(static_cast<unsigned char>(c));
  }
  return hash;
}

int exchange(MpiContext& context, unsigned seed) {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  std::string text;
  if (context.is_root()) {
    std::mt19937_64 engine(seed);
    const std::size_t length = 1 + engine() % 3000;
    for (int c = 0; c < 3; ++c) {
      std::vector<double> column(length);
      for (double& x : column) x = std::bit_cast<double>(engine());  // every pattern, NaNs too
      columns.push_back(std::move(column));
      names.push_back(std::string(static_cast<std::size_t>(c) * 5, static_cast<char>('a' + c)));
    }
    text = "data.txt: line " + std::to_string(seed);
  }
  broadcast_columns(context, names, columns);
  broadcast_text(context, text);
  const double third = rpcover::cli::computed_on_root(context, [] { return 1.0 / 3.0; });
  const std::uint64_t mine = fingerprint(names, columns) ^ std::hash<std::string>{}(text) ^
                             std::bit_cast<std::uint64_t>(third);
  const auto all = rpcover::cli::gather_to_root(context, {mine});
  // Inside the map each rank works on its own: a step of rank 0 alone runs on every rank.
  const auto squares = rpcover::cli::distributed_map(
      context, 10,
      [&](std::size_t i) {
        const double own = rpcover::cli::computed_on_root(MpiContext::current(),
                                                          [&] { return static_cast<double>(i); });
        return std::vector<double>{own / 7, -0.0};
      },
      [](rpcover::cli::WordWriter& w, const std::vector<double>& v) { w.put(v); },
      [](rpcover::cli::WordReader& r) { return r.numbers(); });
  if (!context.is_root()) return 0;
  for (std::size_t rank = 0; rank < all.size(); ++rank) {
    std::printf("rank %zu %s\n", rank,
                all[rank] == std::vector<std::uint64_t>{mine} ? "same" : "differs");
  }
  std::printf("fingerprint %016llx\n", static_cast<unsigned long long>(mine));
  for (const auto& row : *squares) {
    std::printf("map %a %a\n", row[0], row[1]);
  }
  return 0;
}

[[noreturn]] void throw_kind(const std::string& kind) {
  if (kind == "usage") throw rpcover::cli::UsageError("--inputs 99 is more than the columns");
  if (kind == "data") throw rpcover::cli::DataError("data.txt:17:2: \"1.2.3\" is not a number");
  if (kind == "invalid") throw std::invalid_argument("eps must be finite and > 0");
  if (kind == "cancelled") throw rpcover::Cancelled();
  throw std::bad_alloc();
}

int fail(const MpiContext& context, int rank, const std::string& kind) {
  rpcover::cli::agreed(context, [&] {
    if (rank == -1 || rank == context.rank()) throw_kind(kind);
  });
  if (context.is_root()) std::printf("no failure\n");
  return 0;
}

int kill(const MpiContext& context, int rank, const std::string& file) {
  rpcover::cli::agreed(context, [&] {
    if (rank == context.rank()) std::raise(SIGKILL);
  });
  if (context.is_root()) std::ofstream(file) << "complete\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  MpiContext context;
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "exchange")
      return exchange(context, static_cast<unsigned>(std::stoul(args[1])));
    if (args.size() == 3 && args[0] == "fail") return fail(context, std::stoi(args[1]), args[2]);
    if (args.size() == 3 && args[0] == "kill") return kill(context, std::stoi(args[1]), args[2]);
    if (context.is_root()) std::cerr << "layer_driver: unknown arguments\n";
    return 2;
  } catch (const rpcover::cli::UsageError& e) {
    if (context.is_root()) std::cerr << "layer_driver: " << e.what() << '\n';
    return 2;
  } catch (const rpcover::Cancelled& e) {
    if (context.is_root()) std::cerr << "layer_driver: " << e.what() << '\n';
    return 130;
  } catch (const std::exception& e) {
    if (context.is_root()) std::cerr << "layer_driver: " << e.what() << '\n';
    return 1;
  }
}
