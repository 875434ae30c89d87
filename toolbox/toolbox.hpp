#pragma once

// The utility class C: a data-less toolbox of numerical, text, encoding and
// file helpers. This header declares every method; the definitions live in one
// source file per family.

#include "toolbox/pi.hpp"
#include "toolbox/series.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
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

  // Returns true when tolerance >= |a - b| (the bound is inclusive); false
  // whenever NaN is involved.
  bool issame(double a, double b, double tolerance);

  // Returns the logistic 1 / (1 + exp(-x * gain)).
  double sigmoid(double x, double gain);

  // Returns x rounded to the nearest integer, exact halves downward (2.5 gives
  // 2, -2.5 gives -3). Values beyond the int range saturate at INT_MIN or
  // INT_MAX (infinities included); NaN gives 0.
  int int45(double x);

  // Returns pow(base, exponent) truncated toward zero (ipow(2, -1) is 0).
  // Results beyond the int range saturate at INT_MIN or INT_MAX; ipow(0, e)
  // with e < 0 (an infinite power) gives INT_MAX.
  int ipow(int base, int exponent);

  // Returns the greatest common divisor by Euclid's remainder steps; the sign
  // follows the steps: gcd(-4, 6) = 2, gcd(4, -6) = -2, gcd(a, 0) = a,
  // gcd(0, 0) = 0. gcd(INT_MIN, -1) is -1 (a remainder by -1 is taken as 0).
  int gcd(int a, int b);

  // Returns the greatest common divisor of all of *values, folding
  // gcd(values[i], result) from the first element and stopping at a result
  // of 1. An empty sequence gives 0.
  int ngcd(const std::vector<int>* values);

  // Returns pi * (degrees / 180).
  double deg2rad(double degrees);

  // Returns (radians * 180) / pi.
  double rad2deg(double radians);

  // Returns ln x / ln base (base 1 divides by zero).
  double log_n(double x, double base);

  // Returns the roots of a x^2 + b x + c = 0 as (re1, im1, re2, im2), both
  // roots formed without cancellation; a = 0 gives (-c / b, 0, 0, 0), c = 0
  // gives (-b / a, 0, 0, 0) (the other root is 0), a = b = 0 an empty Series.
  Series solve2(double a, double b, double c);

  // Returns the real cube root of x by Newton steps from above; 0 gives 0,
  // NaN gives NaN, infinities keep their sign.
  double solve3_cuberoot(double x);

  // Returns the roots of a x^3 + b x^2 + c x + d = 0 (a != 0; a = 0 gives
  // infinities or NaN). With p and q of the reduced cubic and the
  // discriminant q^2 - p^3: exactly 0 gives (simple root, double root);
  // negative or NaN three real roots (x1, x2, x3); positive the real root
  // and the pair re +- i im as (x1, re, im), im >= 0. In the three-root case
  // a cosine rounded past +-1 is clamped, so near a double root the roots
  // stay real instead of NaN.
  Series solve3(double a, double b, double c, double d);

  // ---- Interpolation, curves and filters ----------------------------------

  // Returns the linear interpolation at x of *table, samples evenly spaced
  // over [xmin, xmax]. x outside the range prints "out of range at hokan." and
  // gives the nearer end sample (table front below xmin, back above xmax);
  // xmin = xmax prints "xmax=xmin at hokan." and gives the front sample; a
  // range so narrow that the step between samples rounds to 0 gives the front
  // sample too (silently). At x = xmax the result is the last sample, never
  // the element after it; a single-sample table gives that sample, an empty
  // one NaN, as does a NaN argument.
  double hokan(double xmin, double xmax, const Series* table, double x);

  // Returns the trunc((end - start) / step) + 1 bin centres
  // start + step / 2 + i * step. A count that is negative, NaN or beyond the
  // int range throws std::length_error.
  Series makexaxis(double start, double end, double step);

  // Fills *z (resized to n) with one sixth of the second derivatives of the
  // natural cubic spline through (x_i, y_i), x increasing, z_0 = z_(n-1) = 0;
  // n is the shorter of *x and *y. Fewer than three points give all zeros
  // (the straight line); repeated abscissas give infinities or NaN.
  void spline_maketable(const Series* x, const Series* y, Series* z);

  // Returns the spline of the tables at t; beyond the knots the first or last
  // piece is extended. n is the shortest table: one point gives its y, none
  // NaN.
  double spline_inner(double t, const Series* x, const Series* y, const Series* z);

  // Fills *p (resized to n) with the cumulative chord lengths of the points
  // (x_i, y_i) normalised to run from 0 to 1, and *zx, *zy with the spline
  // tables of p -> x and p -> y. A curve of zero length gives NaN.
  void spline_maketable2(Series* p, const Series* x, const Series* y, Series* zx, Series* zy);

  // Returns the point (x, y) of the parametric spline at parameter t.
  Series spline_inner2(double t, const Series* p, const Series* x, const Series* y,
                       const Series* zx, const Series* zy);

  // Returns steps + 1 points of the parametric spline through (x_i, y_i), at
  // parameters i / steps from 0 to 1; steps = 0 gives one NaN point.
  std::vector<Series> spline(const Series* x, const Series* y, unsigned int steps);

  // Returns the Bernstein basis value C(n, i) t^i (1 - t)^(n - i), 0 when i
  // lies outside [0, n]. Up to n = 12 the coefficient comes from factorial;
  // above, where 32-bit factorials wrap, it is formed exactly in doubles.
  double bezie_base(int n, int i, double t);

  // Returns the Bezier curve point at t of *controls (elements 0 and 1 of
  // each are x and y); no controls give (0, 0). A control with fewer than two
  // values throws std::out_of_range.
  Series bezier_point(const std::vector<Series>* controls, double t);

  // Returns the curve points at t = from, from + step, ... while t <= to (t is
  // accumulated, so whether t = to is reached depends on rounding). A step
  // that does not advance t (zero, negative, NaN or lost in rounding) ends
  // the curve after the point at from.
  std::vector<Series> bezier(const std::vector<Series>* controls, double from, double to,
                             double step);

  // Returns f(x, context) for x = start, start + step, ... while x <= end,
  // x accumulated; a step that does not advance x ends after the first value.
  Series discrete(double start, double end, double step, double (*f)(double, void*), void* context);

  // Returns the first-order low-pass filter out_i = out_(i-1) a +
  // data_i (1 - a), out_0 = data_0; an empty Series gives an empty result.
  Series lpf(const Series* data, double a);

  // ---- Combinatorics and number theory ------------------------------------

  // An ordered set of (first, second) pairs, filled by tagainiso.
  using CoprimePairs = std::set<std::pair<std::uint32_t, std::uint32_t>>;

  // Returns the binomial coefficient C(n, r) reduced modulo 2^32 (the value
  // Pascal's rule gives in wrapping 32-bit arithmetic), in O(min(r, n - r))
  // steps; 0 when n < r, n < 0 or r < 0.
  int combination(int n, int r);

  // Returns n (n - 1) ... (n - r + 1) in wrapping 32-bit arithmetic. At each
  // level n < r, n < 0 or r < 0 prints "Error at permutation." and the
  // product goes on to level r = 1 or r = 0: permutation(2, 3) prints three
  // times and gives 0. A negative r, which never reaches those levels, prints
  // once and gives 0.
  int permutation(int n, int r);

  // Returns n! modulo 2^32 (13! wraps to 1932053504, from 34! on 0). A
  // negative n prints "Error at factorial." and gives 0.
  std::uint32_t factorial(int n);

  // Returns the next larger 32-bit mask with as many bits set as mask (a
  // mask at the top wraps to a bogus value); 0 has no successor and gives 0.
  std::uint32_t gencomb_nextset(std::uint32_t mask);

  // Returns the numbers k in 1 ... n whose bit k - 1 is set in mask, in
  // increasing order.
  std::vector<int> gencomb_addset(std::uint32_t mask, int n);

  // Returns the r-element subsets of {1, ..., n} in increasing order of their
  // bit masks ({1, 2}, {1, 3}, {2, 3}, {1, 4}, ... ), exactly
  // combination(n, r) of them: r = 0 gives one empty subset; r > n, negative
  // n or negative r none. n above 31 gives the same order without masks.
  std::vector<std::vector<int>> generate_combination(int n, int r);

  // Returns the n x n square of the diagonal construction: a magic square of
  // 1 ... n^2 for odd n; for even n not magic, with cells left 0. n = 0 gives
  // an empty square.
  std::vector<std::vector<int>> magicsq(unsigned int n);

  // Inserts into *pairs every (b, c), c = a + b, a + 2b, ... <= limit, and
  // recursively the pairs of (b, c); from a = 0, b = 1 these are all coprime
  // (p, q) with 1 <= p <= q <= limit. b = 0 inserts nothing; the sums never
  // wrap, whatever the limit.
  void tagainiso(std::uint32_t limit, std::uint32_t a, std::uint32_t b, CoprimePairs* pairs);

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
  // In delimited text ',' and line feed end a field; string2vector ignores
  // text after the last terminator, csv2map and string2matrix keep it as a
  // last row or field. stoi, stof, stoi_all, stof_all and csv2map read
  // numbers as the C library does in its "C" locale; string2vector,
  // string2matrix and the pickstring pair read them by stream extraction in
  // the classic locale. No global locale of the process changes a result.

  // Returns the rows "key,value,value...\n" as a map from key (read as by
  // stoi) to values (read as by stof). The first row with a key wins; a last
  // row without a final line feed counts like the others (a lone carriage
  // return there is no row); an empty line gives key 0 with no values; an
  // empty last field before the line feed counts as value 0.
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
  // field of a line counts also without a ',' behind it: "a,b" gives the
  // fields a and b, as "a,b," and "a,b,\r" do (a lone carriage return after
  // the last ',' is no field).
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

  // Returns the byte 16 * value(hi) + value(lo) (mod 256), where a digit's
  // value is 0-9 for '0'-'9' and 10-15 for 'A'-'F' and 'a'-'f'. Any other
  // character counts as 0.
  char hex2char(char hi, char lo);

  // Returns text percent-encoded: ASCII letters, digits and "-_.~" stay, every
  // other byte becomes '%' and two upper-case hexadecimal digits (a space
  // gives "%20").
  std::string urlencode(const std::string& text);

  // Returns text with '+' turned into a space and each "%hh" (two hexadecimal
  // digits of either case) into its byte. A '%' not followed by two hex
  // digits, or among the last two bytes, stays as it is.
  std::string urldecode(std::string text);

  // Returns whether c is an ASCII letter, digit, '+' or '/'.
  bool is_b64char(unsigned char c);

  // Returns the standard Base64 encoding of the length bytes at data, with
  // '=' padding and a line feed after every 60th character (also after the
  // last one when the encoding's length is a multiple of 60); length 0 gives
  // "".
  std::string b64en(const unsigned char* data, unsigned int length);

  // Returns b64en of the bytes of *text.
  std::string b64en(const std::string* text);

  // Returns the bytes that Base64 text *text decodes to, skipping line breaks
  // (CR and LF, so b64de(b64en(x)) is x for every byte string) and reading up
  // to the first '=' or other non-alphabet byte, ignoring the rest; a final
  // group of 2 or 3 characters gives 1 or 2 bytes, a lone character none.
  std::string b64de(const std::string* text);

  // Returns the MIME encoded-word "=?" charset "?B?" b64en(text) "?=", the
  // Base64 part keeping its line feeds.
  std::string mime_encode(std::string text, std::string charset);

  // Returns the first n binary digits of the fraction x, first digit at index
  // 0: a digit is 1 when x is greater than its weight (equality is not
  // enough), which is then taken off. x >= 1 gives all ones, x <= 0 and NaN
  // all zeros; n <= 0 gives an empty vector.
  std::vector<bool> double2bin(double x, int n);

  // Returns "0." followed by the digits of double2bin(x, n) as '0' and '1';
  // "0." for n <= 0.
  std::string double2binstring(double x, int n);

  // Returns the unsigned value (0 to 255) of each byte of text.
  std::vector<unsigned int> dumpstring(std::string text);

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
  void simplegraph(const Series* series, unsigned int width, unsigned int height, std::string name);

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
  // fails; `to` may already be created or emptied then. Source and
  // destination naming the same file (also through a link) throw before
  // anything is opened, leaving the file intact. An empty source gives an
  // empty destination and no exception.
  void filecopy(const std::string& from, const std::string& to);

  // ---- Audio, MIDI and calendar helpers -----------------------------------

  // Writes the 44-byte RIFF WAVE header of 16-bit PCM audio (`datasize` bytes
  // of samples, `channels`, `rate` samples per second) to `name`, replacing
  // its contents. Sizes and byte rates that exceed 32 bits wrap modulo 2^32.
  // A file that cannot be opened is silently not written.
  void wav_headsave(int datasize, int channels, int rate, std::string name);

  // Returns the samples of *series as 16-bit little-endian PCM (2 bytes per
  // sample, no header), mapped linearly so that the minimum becomes -32768 and
  // the maximum 32767, for every finite range: also one of a few subnormals
  // ([0, 4.9e-324]) or one wider than the double range ([-DBL_MAX, DBL_MAX]).
  // An empty Series gives ""; a constant Series gives silence (every sample
  // 0), as do NaN samples.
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

#include "toolbox/delimited_text_templates.hpp"
#include "toolbox/rekkyo.hpp"
#include "toolbox/rescaling.hpp"
#include "toolbox/sabun.hpp"
