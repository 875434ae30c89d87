// Fuzz target of the readers of given plots: any bytes give a matrix whose words fit its shape,
// with the bits past the last column clear, or one std::invalid_argument line; nothing else may
// escape, and nothing is allocated beyond what the bytes can fill.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rqa/plot_files.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "plot file fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  try {
    const rpcover::PlotFile file = rpcover::read_plot(in, bytes.size());
    const rpcover::BitMatrix& plot = file.plot;
    if (plot.words.size() != plot.rows * plot.stride()) fail("words do not fit the shape");
    // A cell takes at least one bit of the file.
    if (plot.rows != 0 && plot.cols > 8 * size / plot.rows) fail("more cells than the bytes hold");
    if (plot.cols % 64 != 0) {
      for (std::size_t i = 0; i < plot.rows; ++i) {
        if (plot.words[(i + 1) * plot.stride() - 1] >> (plot.cols % 64)) fail("padding bits set");
      }
    }
  } catch (const std::invalid_argument& e) {
    const std::string_view message = e.what();
    if (message.empty() || message.find('\n') != std::string_view::npos) fail("message");
  }
  return 0;
}
