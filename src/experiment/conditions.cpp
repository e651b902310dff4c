/*
 * Builds a table of text cells from CSV or from rows added in code, and hands the cells back as
 * text or numbers. load() reads a whole file and passes it to parse(), which has readCsv() split
 * it and then checks its shape. Both parse() and add() keep the same rule: column names are unique
 * and not empty, and each row holds one cell per column in the order of names_. That rule lets
 * text() use a column's index directly on a row. Cells become numbers only when number() is
 * called.
 */
#include "experiment/conditions.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <iterator>

#include "core/exception.h"
#include "experiment/csv_reader.h"

namespace Oculomata {

namespace {
const char* const kFileError = "FILE ACCESS ERROR";
const char* const kFormatError = "FORMAT ERROR";
const char* const kArgumentError = "ARGUMENT ERROR";

// Being noreturn, it lets column() end on a call to it without a return statement.
[[noreturn]] void fail(const char* title, const std::string& message) {
  throw Exception(typeid(Conditions), title, message);
}

// Whether text is, as a whole, a decimal number: [+-] digits [. digits] [(e|E) [+-] digits],
// with digits on at least one side of the point.
bool isDecimal(const std::string& text) {
  // The index i moves over each optional part in turn; the text is a number only if i reaches the
  // end.
  size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) i++;
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') i++, digits++;
  if (i < n && text[i] == '.') {
    i++;
    while (i < n && text[i] >= '0' && text[i] <= '9') i++, digits++;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass, while "", "+",
  // "." and "nan" fail.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    size_t exponent = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') i++, exponent++;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponent == 0) return false;
  }
  // Leftover characters fail the whole text, so "12 " with its trailing space is not a number.
  return i == n;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

Conditions Conditions::load(const std::string& path) {
  // Binary mode leaves the line ends as they are in the file; readCsv() handles both kinds itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(kFileError, "Cannot open the conditions file " + quoted(path) + ".");
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {  // a folder opens, then fails to read
    fail(kFileError, "Cannot read the conditions file " + quoted(path) + ".");
  }
  if (in.bad()) fail(kFileError, "Cannot read the conditions file " + quoted(path) + ".");
  return parse(text, path);
}

Conditions Conditions::parse(const std::string& text, const std::string& source) {
  std::vector<CsvRecord> records;
  try {
    records = readCsv(text);
  } catch (const CsvError& e) {
    // A CsvError knows only its line, so the name of the source is added here.
    fail(kFormatError, source + ", line " + std::to_string(e.line) + ": " + e.what);
  }
  // readCsv() drops blank records at the end, so a text of nothing but line ends also stops here.
  if (records.empty()) fail(kFormatError, source + " has no header row naming the columns.");
  Conditions table;
  const CsvRecord& header = records.front();
  for (size_t c = 0; c < header.fields.size(); c++) {
    const std::string& name = header.fields[c];
    if (name.empty())
      fail(kFormatError, source + ", line " + std::to_string(header.line) + ": column " +
                             std::to_string(c + 1) + " has an empty name.");
    // Names are compared exactly, so "x" and "X" are two different columns.
    for (size_t d = 0; d < c; d++)
      if (header.fields[d] == name)
        fail(kFormatError, source + ", line " + std::to_string(header.line) +
                               ": the column name " + quoted(name) + " appears twice.");
  }
  table.names_ = header.fields;
  for (size_t r = 1; r < records.size(); r++) {
    const CsvRecord& record = records[r];
    // A blank line between rows counts as one empty field: it fails here when there are several
    // columns, and becomes a row with an empty cell when there is one. The message uses the
    // record's own line because a quoted field may span several lines.
    if (record.fields.size() != header.fields.size())
      fail(kFormatError, source + ", line " + std::to_string(record.line) + ": " +
                             std::to_string(record.fields.size()) + " fields where the header has " +
                             std::to_string(header.fields.size()) + ".");
    table.rows_.push_back(record.fields);
  }
  return table;
}

void Conditions::add(const std::vector<std::pair<std::string, std::string>>& row) {
  // All checks in this function come before the table changes, so a refused row leaves it as it
  // was.
  for (size_t i = 0; i < row.size(); i++) {
    if (row[i].first.empty()) fail(kArgumentError, "A column name is empty.");
    for (size_t j = 0; j < i; j++)
      if (row[j].first == row[i].first)
        fail(kArgumentError, "The column " + quoted(row[i].first) + " is given twice.");
  }
  // A table parsed from a header alone has names but no rows; it takes the path below, and the row
  // must match that header.
  if (names_.empty() && rows_.empty()) {
    if (row.empty()) fail(kArgumentError, "The first row names no column.");
    for (const auto& cell : row) names_.push_back(cell.first);
    rows_.emplace_back();
    for (const auto& cell : row) rows_.back().push_back(cell.second);
    return;
  }
  std::vector<std::string> values(names_.size());
  // A separate flag is needed because an empty string is a valid value and cannot mark a missing
  // one.
  std::vector<bool> given(names_.size(), false);
  for (const auto& cell : row) {
    size_t c = 0;
    while (c < names_.size() && names_[c] != cell.first) c++;
    if (c == names_.size()) fail(kArgumentError, "There is no column " + quoted(cell.first) + ".");
    // Values are placed by column, not in the order given: for columns a and b, the pairs (b, 2),
    // (a, 1) are stored as 1, 2.
    values[c] = cell.second;
    given[c] = true;
  }
  for (size_t c = 0; c < names_.size(); c++)
    if (!given[c]) fail(kArgumentError, "The row gives no value for the column " + quoted(names_[c]) + ".");
  rows_.push_back(std::move(values));
}

size_t Conditions::column(const std::string& name) const {
  for (size_t c = 0; c < names_.size(); c++)
    if (names_[c] == name) return c;
  fail(kArgumentError, "There is no column " + quoted(name) + ".");
}

void Conditions::checkRow(size_t row) const {
  if (row >= rows_.size())
    fail(kArgumentError, "Row " + std::to_string(row) + " is out of range (" +
                             std::to_string(rows_.size()) + " rows).");
}

const std::string& Conditions::text(size_t row, const std::string& name) const {
  // The column is looked up first, so when both arguments are wrong the message is about the
  // column.
  const size_t c = column(name);
  checkRow(row);
  // The reference points into the table and must not be used after the table is gone.
  return rows_[row][c];
}

double Conditions::number(size_t row, const std::string& name) const {
  const std::string& cell = text(row, name);
  // from_chars() alone would accept the start of "12abc" and also "inf", so the whole cell is
  // checked first. A cell that passes is not empty, which the look at its first character below
  // relies on.
  if (!isDecimal(cell))
    fail(kFormatError, "Row " + std::to_string(row) + ", column " + quoted(name) + ": " +
                           quoted(cell) + " is not a decimal number.");
  // from_chars reads in the "C" convention whatever the program's locale; it takes no '+'.
  const char* first = cell.data() + (cell[0] == '+' ? 1 : 0);
  double value = 0;
  const auto result = std::from_chars(first, cell.data() + cell.size(), value);
  // The form is already known to be valid, so range is the error left to handle, as with "1e999".
  if (result.ec == std::errc::result_out_of_range)
    fail(kFormatError, "Row " + std::to_string(row) + ", column " + quoted(name) + ": " +
                           quoted(cell) + " is out of the range of a double.");
  return value;
}

}  // namespace Oculomata
