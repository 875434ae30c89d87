#pragma once

// Readers of boolean matrices written by other tools, for rqa_of_plot: NumPy's .npy files and
// Netpbm's bitmaps (PBM, plain P1 and raw P4).

#include <cstdint>
#include <istream>
#include <string>

#include "rqa/given_plot.hpp"

namespace rpcover {

// The kind of file a plot was read from.
enum class PlotFileFormat { npy, pbm };

// Returns the name of the format: "npy" or "pbm".
const char* format_name(PlotFileFormat format);

// A matrix read from a file, with the format it came in.
struct PlotFile {
  BitMatrix plot;
  PlotFileFormat format = PlotFileFormat::npy;
};

// Returns the 2-D matrix of an .npy file (format versions 1.0, 2.0 and 3.0) read from `in`,
// which holds `size` bytes from its position on. Cell [i, j] is element [i, j] of the array,
// in C or Fortran order. The dtype is bool or an integer of 1, 2, 4 or 8 bytes, either byte
// order, whose every element is 0 or 1. Throws std::invalid_argument with one line saying what
// is wrong for another magic or version, a malformed header, an object, structured or floating
// dtype, a shape that is not 2-D, data shorter or longer than the shape needs (checked before
// anything is allocated, so a huge shape costs nothing), and an element other than 0 or 1 (naming
// it [i, j]).
BitMatrix read_npy_plot(std::istream& in, std::uint64_t size);

// Returns the matrix of a PBM bitmap, plain (P1) or raw (P4), read from `in`, which holds
// `size` bytes from its position on: row i is the i-th line of pixels from the top, cell j its
// j-th pixel from the left, recurrent where the pixel is black (1). This is the matrix as an
// image reader gives it: a picture drawn with the main diagonal rising from the bottom left
// (as rpcover's own pictures are) is the plot flipped upside down. Comments (# to the end of
// the line) are allowed in the header, and in a P1 raster between pixels; a P1 raster's pixels
// may be run together. Throws std::invalid_argument with one line for another magic, a
// malformed or huge width or height, a pixel other than 0 or 1, a raster shorter than the size
// needs (checked before anything is allocated) and anything but white space after it.
BitMatrix read_pbm_plot(std::istream& in, std::uint64_t size);

// Returns the matrix of `in` (holding `size` bytes), read as .npy or PBM by its first bytes.
// Throws std::invalid_argument for any other content, and as the reader of its format.
PlotFile read_plot(std::istream& in, std::uint64_t size);

// Returns the matrix of a stream of unknown length (standard input, a pipe), read as read_plot
// reads, with at most `most` bytes of it held in memory at once: the header is read first,
// and a shape whose data would pass `most` is refused before its data is read, as is a stream
// that goes on past the data its .npy header announces or (a bitmap, which white space may
// follow) past `most` bytes. A header is looked for in the first MiB. Throws
// std::invalid_argument with one line for these and as read_plot does, `name` (such as
// "standard input") saying what holds too few or too many bytes.
PlotFile read_plot_stream(std::istream& in, std::uint64_t most,
                          const std::string& name = "the stream");

// Returns the matrix of the file `path`, read as read_plot reads. Throws std::invalid_argument
// whose message begins with the path, also when the file cannot be opened or read.
PlotFile read_plot_file(const std::string& path);

}  // namespace rpcover
