/*
 * Pins down how a condition table is read from CSV text or built in code, and which input it
 * refuses. File cases go through writeFile and Conditions::load, number and lookup cases parse a
 * string directly, and the last test grows an empty table with add. Refusals are matched by
 * fragments of the message, and mostly by title too, so rewording an error breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/conditions.h"

using namespace Oculomata;

namespace {
// Writes text to a file of the test's own and returns its path.
std::string writeFile(const std::string& name, const std::string& text) {
  // The case name is the only part that varies, so two cases with the same name would write the
  // same file.
  const std::string path = testing::TempDir() + "oculomata_conditions_" + name + ".csv";
  // Binary mode keeps the line ends byte for byte, which the CRLF cases depend on. The unnamed
  // stream closes at the end of the statement, so the text is on disk before the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
using Rows = std::vector<std::vector<std::string>>;
}  // namespace

// A line end inside quotes belongs to the field and is kept as written, CRLF included; outside
// quotes it ends the row. An empty last line adds no row, while a quoted empty field in a
// one-column table does.
TEST(Conditions, GoodFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;
    Rows rows;
  } cases[] = {
      {"plain_lf", "contrast,side\n0.5,left\n-1e-2,right\n", {"contrast", "side"}, {{"0.5", "left"}, {"-1e-2", "right"}}},
      {"crlf_no_last_line_end", "a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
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
    // Stops here on a mismatch, because the loop below indexes both tables by the expected row
    // count.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, c.text);
    try {
      Conditions::load(path);
      // A recorded failure does not throw, so the handler below is skipped and the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Conditions));
      EXPECT_EQ(e.title(), c.title);
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
      EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
    }
  }
  // The second path is a folder: on Linux a stream can open one and fail only when reading, and
  // that must be reported as an access error too, not as a missing header.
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

TEST(Conditions, NumbersAreWholeDecimalNumbers) {
  // The first six values must parse and everything after them must be refused, including trailing
  // text, a leading space, and 1e999, which overflows a double. The quotes around 1,5 keep its
  // comma from splitting the row into two fields.
  const Conditions table = Conditions::parse(
      "v\n3\n-2.5\n+.5\n1e3\n6.02E-23\n7.\n3x\n\n 4\ninf\nnan\n0x10\n1e\n.\n-\n\"1,5\"\n1e999\n");
  const double good[] = {3, -2.5, 0.5, 1000, 6.02e-23, 7};
  // Compared exactly, so parsing must give the same double as the compiler does for the literal.
  for (size_t r = 0; r < 6; r++) EXPECT_EQ(table.number(r, "v"), good[r]) << r;
  for (size_t r = 6; r < table.size(); r++) {
    try {
      table.number(r, "v");
      ADD_FAILURE() << "row " << r << " accepted: " << table.text(r, "v");
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "FORMAT ERROR");
      // The row number in the message is the zero-based index passed to number, not a line of the
      // text.
      EXPECT_NE(e.message().find("Row " + std::to_string(r) + ", column \"v\": \"" + table.text(r, "v") + "\""),
                std::string::npos)
          << e.message();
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
    // Each bad lookup goes through both text and number, which must refuse it with the same
    // message.
    for (int asNumber = 0; asNumber < 2; asNumber++) {
      try {
        // The casts to void let two calls with different result types share one conditional
        // expression.
        asNumber ? (void)table.number(c.row, c.column) : (void)table.text(c.row, c.column);
        ADD_FAILURE() << c.named;
      } catch (const Exception& e) {
        EXPECT_EQ(e.title(), "ARGUMENT ERROR");
        EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
      }
    }
  }
}

// The first row added fixes the columns and their order; later rows are matched by name and must
// give each column exactly once.
TEST(Conditions, RowsFromCode) {
  Conditions table;
  EXPECT_EQ(table.size(), 0u);
  table.add({{"contrast", "0.25"}, {"side", "left"}});
  table.add({{"side", "right"}, {"contrast", "0.5"}});  // any order of the same columns
  EXPECT_EQ(table.names(), (std::vector<std::string>{"contrast", "side"}));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.number(1, "contrast"), 0.5);
  EXPECT_EQ(table.text(1, "side"), "right");

  // The row naming contrast twice has as many entries as the table has columns, so comparing
  // counts alone would not catch it.
  struct Case {
    std::vector<std::pair<std::string, std::string>> row;
    const char* named;
  } cases[] = {
      {{{"contrast", "1"}}, "no value for the column \"side\""},
      {{{"contrast", "1"}, {"side", "l"}, {"extra", "2"}}, "no column \"extra\""},
      {{{"contrast", "1"}, {"contrast", "2"}}, "\"contrast\" is given twice"},
      {{{"", "1"}}, "column name is empty"},
  };
  for (const Case& c : cases) {
    // The row is added twice: this call proves that it is refused, the second one gets hold of the
    // message.
    EXPECT_THROW(table.add(c.row), Exception);
    try {
      table.add(c.row);
    } catch (const Exception& e) {
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
  // None of the refused rows may leave anything behind, not even a partly filled row.
  EXPECT_EQ(table.size(), 2u);
  Conditions empty;
  EXPECT_THROW(empty.add({}), Exception);
}
