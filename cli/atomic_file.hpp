#pragma once

// Output files written whole or not at all.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rpcover::cli {

// Writes the file `path` through `write`, which gets the name of a fresh temporary file in the
// same folder; once `write` returns, that file is renamed to `path` (with the permissions a new
// file would get). If `write` throws, the rename fails or the command is being interrupted, the
// temporary file is removed, an earlier file at `path` is left as it was, and DataError (or the
// exception of `write`) is thrown. A symbolic link is followed: its final target is replaced
// and the link kept. A file that exists and is not regular (a device, a pipe) is handed to
// `write` itself, to be written into. Throws DataError before writing when `path` is a
// directory or a file the command has read (see input_files.hpp).
void write_atomically(const std::string& path,
                      const std::function<void(const std::string& temporary)>& write);

// The outputs of one run, put in place together: each is written aside as it is staged (a
// temporary file beside its target, as write_atomically writes one), and only commit() puts
// them in place, so a run that fails before commit, in any output, leaves every earlier file
// as it was. Standard output and files that are not regular (a device, a pipe) cannot be
// written aside: a text for them is written first at commit, before the others are renamed; a
// writer for one runs as it is staged. Whatever was staged and not committed is removed with
// the set.
class OutputSet {
 public:
  OutputSet();
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Writes the output `path` aside through `write`, which gets the file to write (the file
  // itself when it is not regular), before returning. Throws
  // DataError as write_atomically does (and the exception of `write`).
  void stage(const std::string& path, const std::function<void(const std::string& file)>& write);

  // Writes `text` aside for the file `path`, or keeps it for standard output ("" or "-").
  void stage_text(const std::string& path, std::string text);

  // Writes standard output and the files written into, then puts the others in place, in the
  // order staged. Throws DataError naming the output that failed.
  void commit();

 private:
  struct Staged;
  std::vector<std::unique_ptr<Staged>> staged_;
};

// Writes `text` to the file `path` as write_atomically does, or to standard output when `path`
// is "" or "-". Throws DataError naming the file and the reason on failure.
void write_output(const std::string& path, std::string_view text);

}  // namespace rpcover::cli
