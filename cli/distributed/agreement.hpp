#pragma once

// Steps that every rank finishes together or not at all. A step that throws on one rank would
// leave the others waiting forever in the next exchange; instead each step ends with an
// agreement (one reduction of a failure flag) and a failure anywhere is thrown on every rank,
// so the job ends together: rank 0 reports it, every rank leaves with the same status.

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "cli/distributed/mpi_context.hpp"

namespace rpcover::cli {

// Agrees with every rank on whether the step that just ran succeeded everywhere; `failure` is
// this rank's exception or null. Returns on every rank when none failed. Otherwise throws on
// every rank: a rank that failed rethrows its own exception; the others throw the failure of
// the lowest failing rank, remade as the same kind (UsageError, std::invalid_argument,
// Cancelled, else DataError) with its message, prefixed "rank R: " unless R is 0.
void agree(const MpiContext& context, std::exception_ptr failure);

// Runs step() on this rank and agrees on its success (see agree); returns its result.
template <class Step>
auto agreed(const MpiContext& context, Step&& step) {
  using Result = std::invoke_result_t<Step&>;
  std::exception_ptr failure;
  if constexpr (std::is_void_v<Result>) {
    try {
      step();
    } catch (...) {
      failure = std::current_exception();
    }
    agree(context, failure);
  } else {
    std::optional<Result> result;
    try {
      result.emplace(step());
    } catch (...) {
      failure = std::current_exception();
    }
    agree(context, failure);
    return std::move(*result);
  }
}

}  // namespace rpcover::cli
