/*
 * Builds a table of text cells from CSV text or from rows given in code, and looks cells up by row
 * number and column name. A path and a string both end in read(), which checks the header and the
 * width of each row before the table is handed out. names_ fixes the order of the cells, and
 * lines_ runs parallel to rows_, so that a message about a cell can name its line. A cell is
 * turned into a number when it is asked for, so a bad number shows up at that lookup and not at
 * loading.
 */
#include "experiment/conditions.h"

#include <exception>
#include <fstream>
#include <iterator>

#include "core/exception.h"
#include "experiment/csv_reader.h"
#include "experiment/number_text.h"
#include "platform/row_file.h"
#include "process/arguments.h"

namespace Oculomata {

namespace {
const char* const kFileError = "FILE ACCESS ERROR";
const char* const kFormatError = "FORMAT ERROR";
const char* const kArgumentError = "ARGUMENT ERROR";

[[noreturn]] void fail(const char* title, const std::string& message) {
  throw Exception(typeid(Conditions), title, message);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

namespace {
// There is no platform test: "/a.csv", "\a.csv" and "C:/a.csv" count as absolute everywhere and
// are tried just as given.
bool isAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

// Where a path may be: itself when absolute; else in the folder the program was started in,
// then in the working folder (the user area once the framework has started).
std::vector<std::string> candidates(const std::string& path) {
  if (isAbsolute(path)) return {path};
  std::vector<std::string> out;
  const std::string start = startFolder(), here = APIRowFile::currentFolder();
  // Without the test an unknown start folder would turn "a.csv" into "/a.csv", a file in the root.
  if (!start.empty()) out.push_back(start + "/" + path);
  // When both folders are the same the path is listed once, so the message about a missing file
  // does not repeat it.
  if (here != start) out.push_back(here + "/" + path);
  return out;
}
}  // namespace

Conditions Conditions::load(const std::string& given) {
  const std::vector<std::string> tried = candidates(given);
  std::string path;
  // The first hit wins: a file in the start folder hides one of the same name in the working
  // folder.
  for (const std::string& p : tried) {
    if (APIRowFile::exists(p)) {
      path = p;
      break;
    }
  }
  if (path.empty()) {
    std::string list;
    for (const std::string& p : tried) list += (list.empty() ? "" : ", ") + quoted(p);
    fail(kFileError, "Cannot find the conditions file " + quoted(given) + (tried.size() == 1 ? "; tried " : "; tried, in turn, ") + list + ".");
  }
  // Binary mode keeps CR LF as stored; readCsv() handles both line ends and counts the lines
  // itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(kFileError, "Cannot open the conditions file " + quoted(path) + ".");
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {  // a folder opens, then fails to read
    fail(kFileError, "Cannot read the conditions file " + quoted(path) + ".");
  }
  if (in.bad()) fail(kFileError, "Cannot read the conditions file " + quoted(path) + ".");
  return read(text, path, true);
}

Conditions Conditions::parse(const std::string& text, const std::string& source) {
  return read(text, source, false);
}

// A failed check throws before the return, so the caller gets a whole table or none. The flag file
// decides whether the last record must have a line end: "a,b\n1,2" is refused from a file and
// accepted from code.
Conditions Conditions::read(const std::string& text, const std::string& source, bool file) {
  std::vector<CsvRecord> records;
  try {
    records = readCsv(text);
  } catch (const CsvError& e) {
    fail(kFormatError, source + ", line " + std::to_string(e.line) + ": " + e.what);
  }
  // Text that is empty or holds nothing but empty lines gives no records, so front() and back()
  // below need this test first.
  if (records.empty()) fail(kFormatError, source + " has no header row naming the columns.");
  if (file && !records.back().ended)
    fail(kFormatError, source + ", line " + std::to_string(records.back().line) +
                           ": the last line has no line end, so the file may have been cut off "
                           "while it was written. If that row is complete, end its line and load "
                           "the file again.");
  Conditions table;
  table.source_ = source;
  const CsvRecord& header = records.front();
  for (size_t c = 0; c < header.fields.size(); c++) {
    const std::string& name = header.fields[c];
    if (name.empty())
      fail(kFormatError, source + ", line " + std::to_string(header.line) + ": column " +
                             std::to_string(c + 1) + " has an empty name.");
    // Names are compared exactly, so "Side" and "side" are two columns.
    for (size_t d = 0; d < c; d++)
      if (header.fields[d] == name)
        fail(kFormatError, source + ", line " + std::to_string(header.line) +
                               ": the column name " + quoted(name) + " appears twice.");
  }
  table.names_ = header.fields;
  for (size_t r = 1; r < records.size(); r++) {
    const CsvRecord& record = records[r];
    // An empty line between rows is a record of one empty field: under a single column it becomes
    // a row with an empty cell, under two or more it is refused here.
    if (record.fields.size() != header.fields.size())
      fail(kFormatError, source + ", line " + std::to_string(record.line) + ": " +
                             std::to_string(record.fields.size()) + " fields where the header has " +
                             std::to_string(header.fields.size()) + ".");
    // Rows and lines must grow together, since where() looks up lines_ by row number.
    table.rows_.push_back(record.fields);
    table.lines_.push_back(record.line);
  }
  return table;
}

// The pairs and the values are checked before the table is touched, so a refused row leaves it
// unchanged.
void Conditions::add(const std::vector<std::pair<std::string, std::string>>& row) {
  for (size_t i = 0; i < row.size(); i++) {
    if (row[i].first.empty()) fail(kArgumentError, "A column name is empty.");
    for (size_t j = 0; j < i; j++)
      if (row[j].first == row[i].first)
        fail(kArgumentError, "The column " + quoted(row[i].first) + " is given twice.");
  }
  // A table read from a file with just a header already has names, so its first added row must
  // match them.
  if (names_.empty() && rows_.empty()) {
    if (row.empty()) fail(kArgumentError, "The first row names no column.");
    for (const auto& cell : row) names_.push_back(cell.first);
    rows_.emplace_back();
    for (const auto& cell : row) rows_.back().push_back(cell.second);
    lines_.push_back(0);
    return;
  }
  // Values are stored in the order of names_, not of the pairs: with columns a, b the row (b, 2),
  // (a, 1) is kept as 1, 2.
  std::vector<std::string> values(names_.size());
  std::vector<bool> given(names_.size(), false);
  for (const auto& cell : row) {
    size_t c = 0;
    while (c < names_.size() && names_[c] != cell.first) c++;
    if (c == names_.size()) column(cell.first);  // throws, naming the columns there are
    values[c] = cell.second;
    given[c] = true;
  }
  // An empty cell has to be given as an empty text; leaving the column out is an error.
  for (size_t c = 0; c < names_.size(); c++)
    if (!given[c]) fail(kArgumentError, "The row gives no value for the column " + quoted(names_[c]) + ".");
  rows_.push_back(std::move(values));
  lines_.push_back(0);
}

// Returns an index that is valid for names_ and for each row, or throws; callers need no test for
// "not found".
size_t Conditions::column(const std::string& name) const {
  for (size_t c = 0; c < names_.size(); c++)
    if (names_[c] == name) return c;
  std::string message = (source_.empty() ? std::string("The conditions have") : source_ + " has") +
                        " no column " + quoted(name) + ".";
  if (names_.empty()) {
    message += " The table has no columns yet.";
  } else {
    message += names_.size() == 1 ? " The only column is " : " The columns are ";
    for (size_t c = 0; c < names_.size(); c++) message += (c ? ", " : "") + quoted(names_[c]);
    message += ".";
  }
  // One column whose name holds another separator: the file was written with that one.
  if (names_.size() == 1 && !source_.empty())
    for (const char* separator : {";", "\t", "|"})
      if (names_[0].find(separator) != std::string::npos) {
        // A header such as "a;b;c" has no comma and so was read as one column of that name.
        message += std::string(" The file may use ") + (*separator == '\t' ? "tabs" : "'" + std::string(separator) + "'") +
                   " as its separator; Conditions reads comma-separated files.";
        break;
      }
  fail(kArgumentError, message);
}

// Rows count from 0, so an empty table refuses even row 0.
void Conditions::checkRow(size_t row) const {
  if (row >= rows_.size())
    fail(kArgumentError, "Row " + std::to_string(row) + " is out of range (" + std::to_string(rows_.size()) +
                             " rows)" + (source_.empty() ? "" : " in " + source_) + ".");
}

// The row must have been checked before. number() meets this by calling text() first.
std::string Conditions::where(size_t row) const {
  if (lines_[row] != 0) return source_ + ", line " + std::to_string(lines_[row]);
  return "The conditions' row " + std::to_string(row + 1) + " (added in code)";
}

// The result refers to the cell inside the table, so it must not outlive the table.
const std::string& Conditions::text(size_t row, const std::string& name) const {
  const size_t c = column(name);
  checkRow(row);
  return rows_[row][c];
}

double Conditions::number(size_t row, const std::string& name) const {
  const std::string& cell = text(row, name);
  double value = 0;
  switch (readNumber(cell, value)) {
    case NumberRead::NUMBER:
      return value;
    case NumberRead::TOO_LARGE:
      // fail() does not return, so this case cannot run on into the next.
      fail(kFormatError, where(row) + ", column " + quoted(name) + ": " + quoted(cell) +
                             " is too large for a double.");
    case NumberRead::NOT_A_NUMBER:
      break;
  }
  fail(kFormatError, where(row) + ", column " + quoted(name) + ": " + quoted(cell) + " is not a number.");
}

}  // namespace Oculomata
