// Whole-file loading and saving, stream reading, file copying and path names.

#include "toolbox/toolbox.hpp"
#include "toolbox/warn_and_exit.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

[[noreturn]] void open_error(const char* name) {
  rpcover::detail::warn_and_exit(std::string("Open error: ") + name);
}

// Pipes and devices cannot report their size, so they are read to their end.
std::string read_unsized(std::ifstream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string C::binload(const char* name) {
  std::error_code ec;
  // A directory opens like a file on Linux but has no bytes to give.
  if (std::filesystem::is_directory(name, ec)) {
    open_error(name);
  }
  std::ifstream in(name, std::ios::in | std::ios::binary);
  if (!in) {
    open_error(name);
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    return read_unsized(in);
  }
  in.seekg(0, std::ios::beg);
  std::string data(static_cast<std::size_t>(size), '\0');
  in.read(data.data(), size);
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

void C::binsave(const char* name, std::string data) {
  std::ofstream out(name, std::ios::out | std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

void C::binsave(const char* name, const std::string* data, int bin, int append) {
  if ((bin != 0 && bin != 1) || (append != 0 && append != 1)) {
    return;
  }
  std::ios::openmode mode = std::ios::out;
  mode |= bin == 1 ? std::ios::binary : std::ios::openmode{};
  mode |= append == 1 ? std::ios::app : std::ios::trunc;
  std::ofstream out(name, mode);
  out.write(data->data(), static_cast<std::streamsize>(data->size()));
}

std::string C::basename(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string C::dirname(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string C::read_stream(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void C::filecopy(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Opening the destination would empty the source before a byte is read.
  if (std::filesystem::equivalent(from, to, ec)) {
    throw std::ios_base::failure("filecopy: " + from + " and " + to + " are the same file");
  }
  std::ifstream in;
  in.exceptions(std::ios::failbit | std::ios::badbit);
  in.open(from, std::ios::in | std::ios::binary);
  std::ofstream out;
  out.exceptions(std::ios::failbit | std::ios::badbit);
  out.open(to, std::ios::out | std::ios::binary | std::ios::trunc);
  // Inserting an empty buffer counts as a failed insertion, yet copying an
  // empty file has succeeded; a read error while peeking still throws.
  if (in.rdbuf()->sgetc() != std::char_traits<char>::eof()) {
    out << in.rdbuf();
  }
  // Closing explicitly turns a failed final flush into an exception.
  out.close();
}
