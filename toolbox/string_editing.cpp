/*
 * Edits text as plain bytes: removes comments and tags, looks up settings, replaces, splits,
 * joins, wraps and trims. The filters build their result in one pass with at most one state flag,
 * while chikan and the split by a string rest on replaceall.
 */
#include "toolbox/toolbox.hpp"
#include "toolbox/warn_and_exit.hpp"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

std::string C::commentcut(std::string text) { return commentcut(text, '#'); }

std::string C::commentcut(std::string text, char mark) {
  std::string result;
  bool in_comment = false;
  for (char b : text) {
    if (b == mark) {
      in_comment = true;
    } else if (b == '\n' && in_comment) {
      // The line feed that ends a comment is dropped with it, so "a#b\nc" gives "ac".
      in_comment = false;
    } else if (!in_comment) {
      result += b;
    }
  }
  return result;
}

std::string C::cutchar(const std::string* text, char ch) {
  std::string result;
  for (char b : *text) {
    if (b != ch) {
      result += b;
    }
  }
  return result;
}

std::string C::getstring(std::string text, const char* key) {
  // Searching from the back makes the last setting win when a key is repeated.
  const std::size_t at = text.rfind(key);
  if (at == std::string::npos) {
    rpcover::detail::warn_and_exit(std::string("No found ") + key);
  }
  const std::size_t eq = text.find('=', at);
  if (eq == std::string::npos) {
    throw std::out_of_range(std::string("getstring: no '=' behind ") + key);
  }
  const std::size_t lf = text.find('\n', at);
  if (lf == std::string::npos || lf < eq) {
    return text.substr(eq + 1);
  }
  // In "a=12\n" eq is 1 and lf is 4, so two bytes are taken.
  return text.substr(eq + 1, lf - eq - 1);
}

std::string C::replaceall(std::string text, std::string from, std::string to) {
  // An empty pattern matches at every position, so the loop below would never end.
  if (from.empty()) {
    return text;
  }
  std::size_t at = text.find(from);
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    // Skipping the inserted text keeps the loop finite even when `to` contains `from`: replacing
    // "a" by "aa" turns "aa" into "aaaa".
    at = text.find(from, at + to.size());
  }
  return text;
}

std::string C::chikan(std::string text, std::string from, std::string to) {
  return replaceall(text, from, to);
}

std::string C::deltag(const std::string* text) {
  std::string result;
  bool in_tag = false;
  for (char b : *text) {
    if (b == '<') {
      in_tag = true;
    } else if (b == '>') {
      in_tag = false;
    } else if (!in_tag) {
      result += b;
    }
  }
  return result;
}

std::vector<std::string> C::split(std::string text, char sep) {
  std::vector<std::string> fields;
  std::string field;
  for (char b : text) {
    if (b == sep) {
      fields.push_back(field);
      field.clear();
    } else {
      field += b;
    }
  }
  // The last field has no separator behind it and is added here, so "a," gives "a" and "".
  fields.push_back(field);
  return fields;
}

std::vector<std::string> C::split(std::string text, std::string sep) {
  // Reducing the separator to one byte lets the char overload do the work: "a::b" split at "::"
  // passes through "a\x01b".
  return split(chikan(text, sep, "\x01"), '\x01');
}

std::string C::join(const std::vector<std::string>* list, char sep) {
  std::string result;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (i > 0) {
      result += sep;
    }
    result += (*list)[i];
  }
  return result;
}

std::string C::insertenter(int width, const std::string* text) {
  if (width < 1) {
    return *text;
  }
  const auto w = static_cast<std::size_t>(width);
  std::string result;
  // This is the exact final length, as one line feed follows each full group of w bytes: "abcde"
  // at width 2 becomes "ab\ncd\ne".
  result.reserve(text->size() + text->size() / w);
  for (std::size_t i = 0; i < text->size(); ++i) {
    result += (*text)[i];
    if ((i + 1) % w == 0) {
      result += '\n';
    }
  }
  return result;
}

std::string C::trim_right(const std::string& text, const std::string& set) {
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string C::trim_left(const std::string& text, const std::string& set) {
  const std::size_t first = text.find_first_not_of(set);
  // substr throws for a start beyond the end, so npos must be handled before the call.
  return first == std::string::npos ? std::string() : text.substr(first);
}
