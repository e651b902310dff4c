/*
 * These tests check how condition tables are read from CSV files, from CSV text and from rows
 * added in code, and how their cells are looked up as text or as numbers. Most of them run a list
 * of cases through one loop, and a label or the message text tells which case failed. Tests of
 * refusals call something that must throw, then look for a fragment of the message, so the wording
 * of the messages is fixed here as well as the error. File cases go through a real file on disk,
 * because the messages must contain its path.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/number_text.h"

using namespace Oculomata;

namespace {
// Writes text to a file of the test's own and returns its path.
std::string writeFile(const std::string& name, const std::string& text) {
  // The name keeps the cases apart: a second call with the same name overwrites the first file.
  // The returned path is also what the tests search for in messages.
  const std::string path = testing::TempDir() + "oculomata_conditions_" + name + ".csv";
  // Binary mode keeps "\n" and "\r\n" as given on every platform, which the line end cases depend
  // on. The stream is a temporary, so it is flushed and closed at the end of this statement,
  // before a caller loads the file.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
using Rows = std::vector<std::vector<std::string>>;
}  // namespace

// The cases cover both line ends, a byte order mark that must not become part of the first name,
// doubled quotes, and line breaks kept unchanged inside quotes. In a one-column file an empty line
// at the end adds no row, while a quoted empty cell does.
TEST(Conditions, GoodFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;
    Rows rows;
  } cases[] = {
      {"plain_lf", "contrast,side\n0.5,left\n-1e-2,right\n", {"contrast", "side"}, {{"0.5", "left"}, {"-1e-2", "right"}}},
      {"crlf", "a,b\r\n1,2\r\n3,4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
      {"bom_and_quotes", "\xEF\xBB\xBF\"word\",n\n\"a, b\",1\n\"say \"\"hi\"\"\",2\n",
       {"word", "n"}, {{"a, b", "1"}, {"say \"hi\"", "2"}}},
      {"line_break_in_quotes", "text,n\n\"two\nlines\",1\n\"crlf\r\nkept\",2\r\n", {"text", "n"},
       {{"two\nlines", "1"}, {"crlf\r\nkept", "2"}}},
      {"empty_fields", "a,b,c\n,,\n\"\",x,\n", {"a", "b", "c"}, {{"", "", ""}, {"", "x", ""}}},
      {"header_only", "a,b\n", {"a", "b"}, {}},
      {"empty_last_lines", "a\n1\n\n", {"a"}, {{"1"}}},
      {"one_column_quoted_empty", "a\n\"\"\n2\n", {"a"}, {{""}, {"2"}}},
      {"utf8_names", "Kontrast \xC3\xA4,\xE5\x80\xA4\n1,2\n", {"Kontrast \xC3\xA4", "\xE5\x80\xA4"}, {{"1", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conditions table = Conditions::load(writeFile(c.name, c.text));
    EXPECT_EQ(table.names(), c.names);
    // The row count must match before the loop below indexes the table, hence ASSERT and not
    // EXPECT.
    ASSERT_EQ(table.size(), c.rows.size());
    for (size_t r = 0; r < c.rows.size(); r++)
      for (size_t k = 0; k < c.names.size(); k++) EXPECT_EQ(table.text(r, c.names[k]), c.rows[r][k]);
  }
}

TEST(Conditions, BadFiles) {
  struct Case {
    const char* name;
    std::string text;
    const char* title;
    const char* named;  // what the message names
  } cases[] = {
      {"unterminated_quote", "a,b\n1,2\n\"3,4\n5,6\n", "FORMAT ERROR", "line 3: a quoted field opened here is never closed"},
      {"short_row", "a,b,c\n1,2,3\n4,5\n", "FORMAT ERROR", "line 3: 2 fields where the header has 3"},
      {"long_row_after_quoted_break", "a,b\n\"x\ny\",1\n1,2,3\n", "FORMAT ERROR", "line 4: 3 fields"},
      {"blank_line_inside", "a,b\n1,2\n\n3,4\n", "FORMAT ERROR", "line 3: 1 fields"},
      {"duplicate_name", "a,b,a\n1,2,3\n", "FORMAT ERROR", "\"a\" appears twice"},
      {"empty_name", "a,,c\n1,2,3\n", "FORMAT ERROR", "column 2 has an empty name"},
      {"empty_file", "", "FORMAT ERROR", "no header row"},
      {"only_bom", "\xEF\xBB\xBF", "FORMAT ERROR", "no header row"},
      {"stray_quote", "a,b\n1,x\"y\n", "FORMAT ERROR", "line 2: a quote inside an unquoted field"},
      {"text_after_quote", "a,b\n\"1\"x,2\n", "FORMAT ERROR", "line 2: text follows the closing quote"},
      // A file cut off while it was written: within a row, within its last cell, within the header.
      {"cut_mid_row", "contrast,side\r\n0.5,left\r\n0.25,ri", "FORMAT ERROR", "line 3: the last line has no line end"},
      {"cut_in_last_cell", "a,b\r\n1,2\r\n3,4", "FORMAT ERROR", "line 3: the last line has no line end"},
      {"cut_after_quoted_break", "a,b\n1,\"x\ny\"", "FORMAT ERROR", "line 2: the last line has no line end"},
      {"cut_header", "contrast,si", "FORMAT ERROR", "line 1: the last line has no line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, c.text);
    try {
      Conditions::load(path);
      // Reached only if load returned, since a refusal jumps straight to the handler.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Conditions));
      EXPECT_EQ(e.title(), c.title);
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
      EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
    }
  }
  // A path that does not exist and a path that is a directory must both be reported as access
  // errors, not as an empty or malformed file.
  for (const std::string& path : {testing::TempDir() + "no_such_conditions_file.csv", testing::TempDir()}) {
    try {
      Conditions::load(path);
      ADD_FAILURE() << path;
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "FILE ACCESS ERROR");
      EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
    }
  }
}

// Parsing text is more lenient than loading a file: the same missing line end in a file is refused
// as a sign of a cut-off write, as in cut_in_last_cell above.
TEST(Conditions, TextFromCodeMayEndWithoutALineEnd) {
  const Conditions table = Conditions::parse("a,b\n1,2\n3,4");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.text(1, "b"), "4");
}

TEST(Conditions, NumbersAsTheWritersWriteThem) {
  const double inf = HUGE_VAL;
  struct Good {
    const char* text;
    double value;
  } good[] = {{"3", 3},     {"-2.5", -2.5},   {"+.5", 0.5},      {"1e3", 1000}, {"6.02E-23", 6.02e-23},
              {"7.", 7},    {" 4", 4},        {"1 ", 1},         {"\t-2\t", -2}, {"inf", inf},
              {"-inf", -inf}, {"INF", inf},   {"+Infinity", inf}, {"1e-400", 0}, {"-1e-400", -0.0},
              {"4e-320", 4e-320}, {"0.000000000000000000001e-390", 0}};
  // All texts go into one column, one row each, so row r of the table belongs to good[r]. The
  // quotes carry the blanks and tabs around some numbers into the cell.
  std::string text = "v\n";
  for (const Good& g : good) text += "\"" + std::string(g.text) + "\"\n";
  const Conditions table = Conditions::parse(text);
  for (size_t r = 0; r < std::size(good); r++) {
    SCOPED_TRACE(good[r].text);
    const double value = table.number(r, "v");
    EXPECT_EQ(value, good[r].value);
    // Since -0.0 == 0.0, the comparison above cannot tell them apart. "-1e-400" is too small for a
    // double and must come back as zero with its minus sign.
    EXPECT_EQ(std::signbit(value), std::signbit(good[r].value));
  }
  // NaN is unequal to itself, so these spellings cannot go in the table above and are tested with
  // isnan. The sign of "-nan" is not checked.
  for (const char* nan : {"nan", "NaN", "-nan", " NAN "}) {
    const Conditions one = Conditions::parse(std::string("v\n") + nan + "\n");
    EXPECT_TRUE(std::isnan(one.number(0, "v"))) << nan;
  }

  // Every double the writers write reads back as itself.
  for (double v : {0.1, -0.0, 1e-310, 5e-324, 1.7976931348623157e308, -inf, inf, std::nan("")}) {
    // to_chars writes no terminating zero, so the string is built from the range up to the
    // returned ptr. The shortest form of a double is far below 64 characters.
    char written[64];
    const std::string forms[] = {numberText(v), std::string(written, std::to_chars(written, written + 64, v).ptr)};
    for (const std::string& form : forms) {
      const double back = Conditions::parse("v\n" + form + "\n").number(0, "v");
      // The sign is compared as well, so that -0.0 must survive the round trip.
      EXPECT_TRUE(std::isnan(v) ? std::isnan(back) : back == v && std::signbit(back) == std::signbit(v)) << form;
    }
  }

  // The empty line after "3x" counts as a row with one empty cell, because the table has a single
  // column and the line is not the last. With two columns it would be a short row, as in
  // blank_line_inside.
  const Conditions bad = Conditions::parse("v\n3x\n\n0x10\n1e\n.\n-\n\"1,5\"\n1 2\nin f\nnanx\n+-1\n- 1\n"
                                         "1e999\n1000000000000000000000e290\n1e99999999999999999999\n");
  for (size_t r = 0; r < bad.size(); r++) {
    try {
      bad.number(r, "v");
      ADD_FAILURE() << "row " << r << " accepted: " << bad.text(r, "v");
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "FORMAT ERROR");
      // The last three are decimal numbers, too large for a double rather than read as infinity.
      EXPECT_NE(e.message().find(r + 3 < bad.size() ? "is not a number" : "is too large for a double"), std::string::npos)
          << e.message();
      EXPECT_NE(e.message().find("CSV text, line " + std::to_string(r + 2) + ", column \"v\": \"" +
                                 bad.text(r, "v") + "\""),
                std::string::npos)
          << e.message();
    }
  }
}

TEST(Conditions, MessagesNameTheFileTheLineAndTheColumns) {
  const std::string path = writeFile("messages", "word,congruent\n\"two\nlines\",1\nred,yes\n");
  const Conditions table = Conditions::load(path);
  // Without a comma the whole header becomes one column name and the file loads without error. The
  // mistake only shows when a column is looked up, so that message carries the hint about the
  // separator.
  const std::string semicolons = writeFile("semicolons", "word;colour;ink\nred;blue;1\n");
  Conditions code;
  // Rows added in code have no line number. Messages count them from 1, so index 1 is "row 2
  // (added in code)".
  code.add({{"contrast", "0.5"}});
  code.add({{"contrast", "high"}});
  struct Case {
    const char* what;
    // The call is wrapped so that it runs inside the try block below and not while the list is
    // being built.
    std::function<void()> call;
    std::string named;
  } cases[] = {
      {"bad cell", [&] { table.number(1, "congruent"); }, path + ", line 4, column \"congruent\": \"yes\" is not a number"},
      {"missing column", [&] { table.text(0, "ink"); },
       path + " has no column \"ink\". The columns are \"word\", \"congruent\"."},
      {"other separator", [&] { Conditions::load(semicolons).text(0, "ink"); },
       "no column \"ink\". The only column is \"word;colour;ink\". The file may use ';' as its separator"},
      {"row from code", [&] { code.number(1, "contrast"); }, "row 2 (added in code), column \"contrast\": \"high\""},
      {"column from code", [&] { code.add({{"ink", "1"}}); }, "The conditions have no column \"ink\". The only column is \"contrast\"."},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (const Exception& e) {
      EXPECT_NE(e.message().find(c.named), std::string::npos) << c.what << ": " << e.message();
    }
  }
}

TEST(Conditions, UnknownNamesAndRowsOutOfRange) {
  const Conditions table = Conditions::parse("a,b\n1,2\n");
  struct Case {
    size_t row;
    const char* column;
    const char* named;
  } cases[] = {{0, "c", "no column \"c\""}, {1, "a", "Row 1 is out of range (1 rows)"}, {0, "", "no column \"\""}};
  for (const Case& c : cases) {
    // Each bad lookup is made twice, once as text and once as a number, and both must refuse it
    // with the same title and wording.
    for (int asNumber = 0; asNumber < 2; asNumber++) {
      try {
        // text and number return different types, so both branches are cast to void to make one
        // conditional expression.
        asNumber ? (void)table.number(c.row, c.column) : (void)table.text(c.row, c.column);
        ADD_FAILURE() << c.named;
      } catch (const Exception& e) {
        EXPECT_EQ(e.title(), "ARGUMENT ERROR");
        EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
      }
    }
  }
}

TEST(Conditions, RowsFromCode) {
  // A table made in code starts without columns. The first row added sets the names and their
  // order, and later rows must give exactly those names.
  Conditions table;
  EXPECT_EQ(table.size(), 0u);
  table.add({{"contrast", "0.25"}, {"side", "left"}});
  table.add({{"side", "right"}, {"contrast", "0.5"}});  // any order of the same columns
  EXPECT_EQ(table.names(), (std::vector<std::string>{"contrast", "side"}));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.number(1, "contrast"), 0.5);
  EXPECT_EQ(table.text(1, "side"), "right");

  struct Case {
    // A list of pairs, not a map, so that a name given twice reaches add as it is.
    std::vector<std::pair<std::string, std::string>> row;
    const char* named;
  } cases[] = {
      {{{"contrast", "1"}}, "no value for the column \"side\""},
      {{{"contrast", "1"}, {"side", "l"}, {"extra", "2"}}, "no column \"extra\""},
      {{{"contrast", "1"}, {"contrast", "2"}}, "\"contrast\" is given twice"},
      {{{"", "1"}}, "column name is empty"},
  };
  for (const Case& c : cases) {
    // This call proves the refusal, and the second one below is only there to read the message.
    // The size check after the loop then shows that none of these refused calls left a row behind.
    EXPECT_THROW(table.add(c.row), Exception);
    try {
      table.add(c.row);
    } catch (const Exception& e) {
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
  EXPECT_EQ(table.size(), 2u);
  Conditions empty;
  EXPECT_THROW(empty.add({}), Exception);
}
