/*
 * Fixes the exact results of the string methods of C: cutting comments and tags, looking up
 * settings, replacing, splitting, joining, wrapping and trimming. Most tests walk a table of
 * inputs and expected texts, with the input streamed so that a failure names its row. The edge
 * rows matter most, since empty texts, empty separators and missing marks each have a defined
 * result. A lookup of an absent key ends the process, so that case runs through output_of_exit.
 */
#include "tests/support/exit_capture.hpp"
#include "toolbox/toolbox.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(StringEditing, CommentcutDropsCommentsWithTheirLineFeed) {
  struct Case {
    std::string text, expected;
  };
  // The line feed goes with the comment, so the next line joins the text before the mark: "x #
  // c\ny" becomes "x y". Without a closing line feed the cut runs to the end.
  const Case cases[] = {
      {"x # c\ny", "x y"},
      {"a = 1 # note\nb = 2", "a = 1 b = 2"},
      {"no mark\nhere\n", "no mark\nhere\n"},
      {"#\n#\n", ""},
      {"a#b#c\nd", "ad"},
      {"a\n# only\nb", "a\nb"},
      {"a # unterminated", "a "},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.commentcut(k.text), k.expected) << k.text;
  }
  // Another mark replaces '#', which is then ordinary text.
  EXPECT_EQ(c.commentcut("a;b\nc#d\n", ';'), "ac#d\n");
}

TEST(StringEditing, CutcharAndDeltag) {
  C c;
  // The explicit length keeps the embedded zero byte; built from the bare literal, the string
  // would end after "b".
  const std::string spaced(" a b\0c ", 7);
  EXPECT_EQ(c.cutchar(&spaced, ' '), std::string("ab\0c", 4));
  EXPECT_EQ(spaced.size(), 7u);
  struct Case {
    std::string text, expected;
  };
  // Tags do not nest: in "<a<b>c>" the first '>' closes the tag, "c" is kept, and the stray '>' is
  // dropped. An unclosed tag swallows the rest.
  const Case tags[] = {
      {"a<b>c>d", "acd"}, {"<a<b>c>", "c"}, {"x<b>y</b>z", "xyz"}, {"ab<unclosed", "ab"}, {"", ""},
  };
  for (const Case& k : tags) {
    EXPECT_EQ(c.deltag(&k.text), k.expected) << k.text;
  }
}

TEST(StringEditing, GetstringReadsTheLastSetting) {
  struct Case {
    std::string text, key, expected;
  };
  // The last occurrence of the key counts, and the value runs from the next '=' to the line feed.
  // That '=' may stand on a later line, as in "k\nx=5", and blanks or a carriage return stay in
  // the value.
  const Case cases[] = {
      {"ab=1\nb=2\n", "b", "2"}, {"b=2", "b", "2"},
      {"b = 2\n", "b", " 2"},    {"k=v\r\n", "k", "v\r"},
      {"k=\n", "k", ""},         {"k=", "k", ""},
      {"k\nx=5", "k", "5"},      {"rate=1\nrate=2\nx", "rate", "2"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.getstring(k.text, k.key.c_str()), k.expected) << k.text;
  }
}

TEST(StringEditing, GetstringWithoutEqualsSignThrows) {
  C c;
  EXPECT_THROW(c.getstring("a=1\nkey\n", "key"), std::out_of_range);
  // An empty key matches at the very end of the text, where no '=' can follow.
  EXPECT_THROW(c.getstring("a=1", ""), std::out_of_range);
}

TEST(StringEditingDeathTest, GetstringOfAnAbsentKeyEndsTheProcess) {
  const std::string out = test_support::output_of_exit([] {
    C c;
    c.getstring("a=1\nb=2\n", "zz");
  });
  EXPECT_EQ(out, "No found zz\n");
}

TEST(StringEditing, ReplaceallNeverRescansReplacedText) {
  struct Case {
    std::string text, from, to, expected;
  };
  // Replacement resumes after the inserted text, so "aaa" with "a" to "aa" gives six letters and
  // terminates. An empty search text leaves the input unchanged.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"abc", "x", "y", "abc"},        {"abab", "ab", "", ""},
      {"aaaa", "aa", "a", "aa"},    {"x.y.z", ".", "::", "x::y::z"}, {"abc", "", "z", "abc"},
      {"", "a", "b", ""},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.replaceall(k.text, k.from, k.to), k.expected) << k.text << "/" << k.from;
    EXPECT_EQ(c.chikan(k.text, k.from, k.to), k.expected) << k.text << "/" << k.from;
  }
}

TEST(StringEditing, SplitKeepsEveryField) {
  struct Case {
    std::string text;
    Strings expected;
  };
  const Case by_byte[] = {
      {"a,,b,", {"a", "", "b", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"abc", {"abc"}},
  };
  C c;
  for (const Case& k : by_byte) {
    EXPECT_EQ(c.split(k.text, ','), k.expected) << k.text;
  }
  struct StringCase {
    std::string text, sep;
    Strings expected;
  };
  // Byte 0x01 separates fields too, whatever the separator, and is the only one when the separator
  // is empty. The literals are broken after \x01 because a following "b" would be read as another
  // hex digit.
  const StringCase by_string[] = {
      {"a::b", "::", {"a", "b"}},
      {"::a::", "::", {"", "a", ""}},
      {"a:::b", "::", {"a", ":b"}},
      {"a\x01"
       "b::c",
       "::",
       {"a", "b", "c"}},
      {"a\x01"
       "b",
       "",
       {"a", "b"}},
      {"ab", "", {"ab"}},
  };
  for (const StringCase& k : by_string) {
    EXPECT_EQ(c.split(k.text, k.sep), k.expected) << k.text << "/" << k.sep;
  }
}

TEST(StringEditing, JoinPutsSeparatorsBetweenElements) {
  struct Case {
    Strings list;
    std::string expected;
  };
  const Case cases[] = {
      {{"x"}, "x"},
      {{"a", "b", ""}, "a,b,"},
      {{"", ""}, ","},
      {{}, ""},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.join(&k.list, ','), k.expected);
  }
  // Joining with the same byte undoes the split, since empty fields are kept.
  const Strings parts = c.split("a,,b,", ',');
  EXPECT_EQ(c.join(&parts, ','), "a,,b,");
}

TEST(StringEditing, InsertenterWrapsAfterEveryWidthBytes) {
  struct Case {
    int width;
    std::string text, expected;
  };
  // A line feed follows every full group, even the last: width 3 turns "abcdef" into "abc\ndef\n",
  // while a shorter rest gets none. Widths of zero or less change nothing.
  const Case cases[] = {
      {3, "abcdef", "abc\ndef\n"}, {4, "abc", "abc"}, {1, "ab", "a\nb\n"},
      {2, "abcde", "ab\ncd\ne"},   {5, "", ""},       {0, "abc", "abc"},
      {-3, "abc", "abc"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.insertenter(k.width, &k.text), k.expected) << k.width << "/" << k.text;
  }
}

TEST(StringEditing, TrimStripsOnlyBytesOfTheSet) {
  struct Case {
    std::string text, set, left, right;
  };
  // Trimming stops at the first byte outside the set, so the blank inside "ab c" survives; an
  // empty set strips nothing.
  const Case cases[] = {
      {"  x ", " ", "x ", "  x"}, {"   ", " ", "", ""},
      {"", " ", "", ""},          {"\t\r\nab c\r\n", " \t\r\n", "ab c\r\n", "\t\r\nab c"},
      {"xyx", "", "xyx", "xyx"},  {"xxyxx", "x", "yxx", "xxy"},
  };
  C c;
  for (const Case& k : cases) {
    EXPECT_EQ(c.trim_left(k.text, k.set), k.left) << k.text;
    EXPECT_EQ(c.trim_right(k.text, k.set), k.right) << k.text;
  }
}

}  // namespace
