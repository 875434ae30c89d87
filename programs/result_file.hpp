#pragma once

// The output file of a sweep program: one flushed line per measured step.

#include "toolbox/warn_and_exit.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

namespace detail {

// Creates or empties the file `name` in the working directory and keeps it
// open until the object goes. A file that cannot be created, or a line that
// cannot be written out at its flush (a full disk, say), prints "Open error: "
// and the name on standard output and ends the process with status 255, so
// that no sweep runs on to lose its results.
class ResultFile {
 public:
  explicit ResultFile(std::string name) : name_(std::move(name)), out_(name_) { check(); }

  // Writes "key value\n" in the stream's default format (6 significant
  // digits) and flushes it.
  template <class Key>
  void write_line(Key key, double value) {
    out_ << key << ' ' << value << '\n';
    out_.flush();
    check();
  }

 private:
  void check() const {
    if (!out_) {
      warn_and_exit("Open error: " + name_);
    }
  }

  std::string name_;
  std::ofstream out_;
};

}  // namespace detail
