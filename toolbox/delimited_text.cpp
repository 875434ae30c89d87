/*
 * Splits text into numbers, strings or words, and turns strings into character vectors and back.
 * The comma-separated readers are thin wrappers that fix the element type of a shared template,
 * while csv2map walks its characters itself because the first field of a row is a key. The two
 * word pickers split at whitespace in the classic locale, whatever locale the process has set.
 */
#include "toolbox/toolbox.hpp"

#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

std::map<int, std::vector<double>> C::csv2map(std::string text) {
  std::map<int, std::vector<double>> table;
  // A last row without its line feed counts as if it had one.
  if (rpcover::detail::has_unterminated_field(text, '\n')) {
    text += '\n';
  }
  std::vector<double> values;
  std::string field;
  bool key_read = false;
  int key = 0;
  for (char b : text) {
    if (b != ',' && b != '\n') {
      field += b;
      continue;
    }
    if (key_read) {
      values.push_back(stof(field));
    } else {
      key = stoi(field);
    }
    key_read = true;
    field.clear();
    if (b == '\n') {
      // A repeated key keeps its first row, since emplace does not overwrite. "3,1.5,2" gives key
      // 3 with {1.5, 2}, and a lone "3" gives it an empty vector.
      table.emplace(key, values);
      values.clear();
      key_read = false;
    }
  }
  return table;
}

std::vector<double> C::string2vectordouble(std::string text) { return string2vector<double>(text); }

std::vector<int> C::string2vectorint(std::string text) { return string2vector<int>(text); }

std::vector<std::string> C::string2vectorstring(std::string text) {
  return string2vector<std::string>(text);
}

std::vector<std::vector<std::string>> C::string2stringmatrix(std::string text) {
  return string2matrix<std::string>(text);
}

std::string C::pickstring(std::string text, int n) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  // Words past the tenth are never read, and slots without a word stay empty.
  std::string slots[10];
  for (std::string& slot : slots) {
    if (!(in >> slot)) {
      break;
    }
  }
  return n >= 0 && n < 10 ? slots[n] : std::string();
}

std::string C::pickstringnew(std::string text, int n) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  if (n < 0 || static_cast<std::size_t>(n) >= words.size()) {
    std::cout << "Error at pickstd::string.";
    return std::string();
  }
  return words[static_cast<std::size_t>(n)];
}

std::vector<char> C::string2vectorchar(const std::string* text) {
  return std::vector<char>(text->begin(), text->end());
}

std::string C::vectorchar2string(const std::vector<char>* list) {
  return std::string(list->begin(), list->end());
}
