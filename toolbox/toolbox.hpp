#pragma once

// The utility class C: a data-less toolbox of numerical, text, encoding and
// file helpers. This header declares every method; the definitions live in one
// source file per family.

#include "signals/series.hpp"
#include "toolbox/pi.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// Seconds since the epoch, stored by every construction of C.
extern int startingtime;

class C {
 public:
  // Sets standard output to 10 significant digits and stores the current time
  // in startingtime.
  C();

  // ---- Rescaling ----------------------------------------------------------

  // Returns a Series as long as *input whose largest sample maps to `first`
  // and smallest to `second`, linearly in between: (x - min) * scale + second
  // with scale = (first - second) / (max - min). A constant input yields NaN
  // samples (0 * inf); an empty input an empty Series.
  template <class T>
  Series vectornormalize(const std::vector<T>* input, double first, double second);

  // ---- Equation solving and elementary functions --------------------------

  // ---- Interpolation, curves and filters ----------------------------------

  // ---- Combinatorics and number theory ------------------------------------

  // ---- String editing -----------------------------------------------------
  // All of these work on bytes and return a new string; the argument is never
  // changed.

  // Returns commentcut(text, '#').
  std::string commentcut(std::string text);

  // Returns text without its comments: a comment runs from a `mark` byte up to
  // and including the next line feed, so the text before the mark joins the
  // next line and a comment-only line vanishes. Line feeds outside comments
  // stay; a mark inside a comment changes nothing.
  std::string commentcut(std::string text, char mark);

  // Returns *text without any byte equal to ch.
  std::string cutchar(const std::string* text, char ch);

  // Returns the value of the last key=value setting: from the last occurrence
  // of key (anywhere, even inside a longer word), the bytes after its first
  // '=' up to the next line feed, or to the end of the text when no line feed
  // follows the '='. The value is not trimmed (blanks and a carriage return
  // stay). A key that does not occur prints "No found " and the key on
  // standard output and ends the process with status 255; a key with no '='
  // behind it, and the empty key (found at the very end), throw
  // std::out_of_range.
  std::string getstring(std::string text, const char* key);

  // Returns text with every occurrence of from replaced by to, searching on
  // just behind each inserted replacement so that replaced text is never
  // searched again. An empty `from` replaces nothing: text comes back as is.
  std::string replaceall(std::string text, std::string from, std::string to);

  // Returns replaceall(text, from, to).
  std::string chikan(std::string text, std::string from, std::string to);

  // Returns *text without markup tags: '<' starts a tag, '>' ends it, tags do
  // not nest, both brackets are always dropped, and an unclosed '<' drops the
  // rest of the text.
  std::string deltag(const std::string* text);

  // Returns the fields between the sep bytes: always (number of seps + 1)
  // fields, empty ones included; "" gives one empty field.
  std::vector<std::string> split(std::string text, char sep);

  // Returns the fields between the occurrences of sep (found as by
  // replaceall). A 0x01 byte in the text separates fields as well. An empty
  // sep finds nothing, so the text splits only at such 0x01 bytes.
  std::vector<std::string> split(std::string text, std::string sep);

  // Returns the elements of *list with sep between them (none after the
  // last); an empty list gives "".
  std::string join(const std::vector<std::string>* list, char sep);

  // Returns *text with a line feed after every width bytes, including after
  // the last byte when the length is a multiple of width. A width below 1
  // inserts nothing.
  std::string insertenter(int width, const std::string* text);

  // Returns text without its trailing bytes that occur in set; "" when every
  // byte is in set.
  std::string trim_right(const std::string& text, const std::string& set);

  // Returns text without its leading bytes that occur in set; "" when every
  // byte is in set.
  std::string trim_left(const std::string& text, const std::string& set);

  // ---- Delimited text and value conversion --------------------------------
  // In delimited text ',' and line feed end a field; text after the last
  // terminator is ignored. stoi, stof, stoi_all, stof_all and csv2map read
  // numbers as the C library does; string2vector, string2matrix and the
  // pickstring pair read them by stream extraction in the classic locale.

  // Returns the rows "key,value,value...\n" as a map from key (read as by
  // stoi) to values (read as by stof). The first row with a key wins; a row
  // without a final line feed is dropped; an empty line gives key 0 with no
  // values; an empty last field before the line feed counts as value 0.
  std::map<int, std::vector<double>> csv2map(std::string text);

  // Returns one element per terminator, each field read by stream extraction
  // of a T: for double and int a number from the field's start (a value out
  // of range gives the largest value of its sign, a field that does not start
  // with a number gives 0, and so does an empty or blank field); for strings
  // the field's first word ("" for a blank field).
  template <class T>
  std::vector<T> string2vector(std::string text);

  // Returns one row per line (lines split at line feeds, so a final line feed
  // gives a last empty row), each line read by string2vector<T>; the last
  // field of a line counts only when a ',' follows it.
  template <class T>
  std::vector<std::vector<T>> string2matrix(std::string text);

  // Returns string2vector<double>(text).
  std::vector<double> string2vectordouble(std::string text);

  // Returns string2vector<int>(text).
  std::vector<int> string2vectorint(std::string text);

  // Returns string2vector<std::string>(text).
  std::vector<std::string> string2vectorstring(std::string text);

  // Returns string2matrix<std::string>(text).
  std::vector<std::vector<std::string>> string2stringmatrix(std::string text);

  // Returns word n (from 0) of the first ten white-space separated words of
  // text; "" when the text has fewer words, and "" for n outside 0 to 9.
  std::string pickstring(std::string text, int n);

  // Returns word n (from 0) of all white-space separated words of text. When
  // there is no such word (n negative included) it writes "Error at
  // pickstd::string." to standard output, without a line end, and returns "".
  std::string pickstringnew(std::string text, int n);

  // Returns the bytes of *text as a list of char.
  std::vector<char> string2vectorchar(const std::string* text);

  // Returns the bytes of *list as a string.
  std::string vectorchar2string(const std::vector<char>* list);

  // Returns the decimal integer at the start of text as atoi reads it
  // (leading blanks, a sign, digits); 0 when no digits come first. A value
  // beyond the int range gives the largest or smallest int.
  int stoi(std::string text);

  // Returns the number at the start of text as atof reads it (decimal,
  // hexadecimal, "inf", "nan"); 0 when no number comes first. A value beyond
  // the double range gives an infinity of its sign.
  double stof(std::string text);

  // Returns true for exactly "1", "true" or "TRUE" and false for "0", "false"
  // or "FALSE". Any other text prints "Error at stob" on standard output and
  // returns false.
  bool stob(std::string text);

  // Returns stoi of each element of *list.
  std::vector<int> stoi_all(const std::vector<std::string>* list);

  // Returns stof of each element of *list.
  std::vector<double> stof_all(const std::vector<std::string>* list);

  // ---- Text and binary encodings ------------------------------------------

  // Byte-buffer accessors. *buffer is a string used as an array of bytes; pos
  // is a 0-based byte offset and the buffer's length never changes. Every
  // accessor throws std::out_of_range, touching nothing, when a byte it would
  // read or write lies outside the buffer (a negative pos included).

  // Returns the n-byte little-endian field at pos, bytes read as unsigned and
  // summed in 32-bit arithmetic: for n > 4 only the four bytes from pos on
  // survive (all n bytes must still lie inside the buffer); n <= 1 reads the
  // single byte at pos. A four-byte field with its top bit set comes back as
  // a negative int (the same 32-bit pattern that iw writes).
  int ir(const std::string* buffer, int pos, int n);

  // Returns the n-byte big-endian field at pos; otherwise as ir (for n > 4
  // only the last four bytes survive).
  int irb(const std::string* buffer, int pos, int n);

  // Writes value as an n-byte little-endian two's-complement field at pos;
  // bytes beyond the fourth receive the sign extension (0x00 or 0xFF).
  // n <= 0 writes nothing and never throws.
  void iw(std::string* buffer, int value, int pos, int n);

  // Sets the n bytes from pos on to the low 8 bits of value; n <= 0 writes
  // nothing and never throws.
  void stringfill(std::string* buffer, int value, int pos, int n);

  // Overwrites the bytes from pos on with the bytes of src, without extending
  // the buffer; an empty src writes nothing and never throws.
  void stringw(std::string* buffer, std::string src, int pos);

  // ---- Files and bitmap output --------------------------------------------

  // Returns every byte of the file `name` (zero bytes included; an empty file
  // gives ""). When the file cannot be opened or is not a regular readable
  // file (a directory, say), prints "Open error: " and the name on standard
  // output and ends the process with status 255.
  std::string binload(const char* name);

  // Creates or empties the file `name` and writes `data` to it. A file that
  // cannot be opened is silently not written.
  void binsave(const char* name, std::string data);

  // Writes *data to `name`; bin = 1 opens in binary mode, 0 in text mode,
  // append = 1 appends to an existing file, 0 truncates it. Any other flag
  // value writes nothing and opens no file; open failures are silent.
  void binsave(const char* name, const std::string* data, int bin, int append);

  // Writes *bitmap as a plain PBM file: "P1", "width height", then one line per
  // row of '1'/'0' digits each followed by a space. The width is that of row 0;
  // a row shorter than it is padded with '0'. An image without rows is written
  // as "P1\n0 0\n". Open failures are silent.
  void pbmout(const char* name, const std::vector<std::vector<bool>>* bitmap);

  // Writes *greymap as a plain PGM file ("P2", "width height", "255", then the
  // rows); each value is written modulo 256, each followed by a space. Short
  // rows are padded with 0; an image without rows is written as
  // "P2\n0 0\n255\n". Open failures are silent.
  void pgmout(const char* name, const std::vector<std::vector<unsigned int>>* greymap);

  // Plots the samples of *series as single points into a width x height
  // bitmap (smallest value on the bottom row, sample j in column
  // trunc(j * width / (1.01 n))) and writes it with pbmout to name + ".pbm".
  // An empty Series gives a blank image; a constant Series puts every point on
  // the bottom row; NaN samples are not drawn. A zero width or height writes
  // the image without pixels ("P1\n0 0\n" or rows of no pixels).
  void simplegraph(const Series* series, unsigned int width, unsigned int height,
                   std::string name);

  // Returns the part of `path` after its last '/': the whole path when there
  // is none, "" when the path ends in '/'.
  std::string basename(const std::string& path);

  // Returns the part of `path` before its last '/': the whole path when there
  // is none, "" for "/x", "a/b" for "a/b/".
  std::string dirname(const std::string& path);

  // Returns everything `in` delivers from its current position to its end,
  // unformatted (white space and zero bytes included).
  std::string read_stream(std::istream& in);

  // Copies the file `from` to `to` (created or emptied), in binary mode.
  // Throws std::ios_base::failure when the source cannot be opened or read (a
  // directory included), the destination cannot be created, or the copy
  // fails; `to` may already be created or emptied then. An empty source gives
  // an empty destination and no exception.
  void filecopy(const std::string& from, const std::string& to);

  // ---- Audio, MIDI and calendar helpers -----------------------------------

  // Writes the 44-byte RIFF WAVE header of 16-bit PCM audio (`datasize` bytes
  // of samples, `channels`, `rate` samples per second) to `name`, replacing
  // its contents. Sizes and byte rates that exceed 32 bits wrap modulo 2^32.
  // A file that cannot be opened is silently not written.
  void wav_headsave(int datasize, int channels, int rate, std::string name);

  // Returns the samples of *series as 16-bit little-endian PCM (2 bytes per
  // sample, no header), mapped linearly so that the minimum becomes -32768 and
  // the maximum 32767. An empty Series gives ""; a constant Series gives
  // silence (every sample 0), as do NaN samples.
  std::string wav_doublenormalize(const Series* series);

  // Returns `value` as a MIDI variable-length quantity, most significant 7-bit
  // group first (1 to 4 bytes up to 0x0FFFFFFF). Larger values, outside the
  // file format, take a fifth byte in the same scheme.
  std::string midi_int2deltatime(unsigned int value);

  // Decodes the variable-length quantity at the start of `bytes`; bytes after
  // it are ignored, a quantity cut short ends as if a zero byte followed, and
  // "" gives 0. A quantity longer than five bytes keeps its low 32 bits.
  std::uint32_t midi_deltatime2int(std::string bytes);

  // Returns the local time of `t` as {year - 2000, month 1-12, day, hour,
  // minute, second}; years before 2000 wrap in the unsigned first element.
  // A time the C library cannot convert gives six zeros.
  std::vector<unsigned int> time2char(std::int64_t t);

  // Returns the number of days from 0001-01-01 to the date y-m-d in the
  // proleptic Gregorian calendar (0001-01-01 gives 0). Results beyond the int
  // range wrap.
  int getdays(int y, int m, int d);

  // Returns the day of the week, 0 = Saturday ... 6 = Friday, by Zeller's
  // congruence: m runs from 3 (March) to 14, January and February being months
  // 13 and 14 of the preceding year y.
  int getweek(int y, int m, int d);

  // Returns s in the unit sec2day_char(s) names: days, hours, minutes or
  // seconds.
  double sec2day_val(long s);

  // Returns 'd' for s > 86400, else 'h' for s > 3600, else 'm' for s > 60,
  // else 's'.
  char sec2day_char(long s);

  // ---- Number to text -----------------------------------------------------

  // Returns n in decimal, '-' first when negative, from a fresh string stream
  // in the classic locale (no group separators).
  std::string itoa(int n);

  // Returns itoa(n) padded on the left with '0' to `width` bytes; the fill
  // goes before a minus sign (itoa(-5, 4) is "00-5"). A width not above the
  // length of the text, zero or negative, adds nothing.
  std::string itoa(int n, int width);

  // Returns x as a fresh string stream writes it by default (like %g with 6
  // significant digits: 0.03 gives "0.03", 1e-05 "1e-05", 1234567
  // "1.23457e+06", infinity "inf", NaN "nan" or "-nan"), whatever precision
  // standard output has.
  std::string ftoa(double x);
};

#include "toolbox/rescaling.hpp"
#include "toolbox/delimited_text_templates.hpp"
