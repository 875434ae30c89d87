#pragma once

#include "recurrence/recurrence_matrix.hpp"

#include <string>

// Writes the matrix as an 8-bit RGB PNG at path, true cells black and false
// white; cell (x, y) is drawn at image column x and image row height - 1 - y,
// so cell (0, 0) is the bottom-left pixel. A matrix that is not square throws
// std::invalid_argument and writes nothing; a file that cannot be created or
// written whole throws std::system_error with the reason's error code, whose
// text reads "<path>: <reason>" (e.g. "../rec_ar.png: No space left on
// device").
void save_rec_png(const RecurrenceMatrix* matrix, std::string path);
