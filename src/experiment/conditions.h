#pragma once
// The conditions of an experiment: a table of named columns, one row per condition,
// read from a CSV file (RFC 4180) or built in code. Cells are kept as text. Errors about
// a cell name the file, its line (from 1) and the column; a row added in code is named by
// its place (from 1).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Oculomata {

class Conditions {
public:
  // An empty table: no columns, no rows (the first add() names the columns).
  Conditions() = default;

  // Reads a CSV file whose first row names the columns; throws on a bad file. A relative
  // path is looked for in the folder the program was started in (startFolder(), before the
  // framework moved into the user area), then in the working folder; a file found in
  // neither is refused naming the absolute paths tried. Messages about the file's contents
  // name the absolute path it was read from. A last line
  // without its line end is refused, naming the file and the line: a file cut off while it
  // was written ends that way, and a row cut within a cell cannot be told from a whole one.
  // A complete file whose last line merely lacks the line end is fixed by ending the line;
  // skipping the row instead would drop a condition without a word.
  static Conditions load(const std::string& path);
  // Reads CSV text whose first row names the columns; source names it in messages. Text
  // from code is not cut off: its last line may lack the line end.
  static Conditions parse(const std::string& text, const std::string& source = "CSV text");

  // Appends a row of (column, value) pairs; the first row of an empty table names the columns.
  void add(const std::vector<std::pair<std::string, std::string>>& row);
  // The number of rows.
  size_t size() const { return rows_.size(); }
  // The column names, in file order.
  const std::vector<std::string>& names() const { return names_; }
  // The cell of a row and column as a number, as the data files write them: a whole decimal
  // number ("1e-3", "+.5"; one too small for a double reads as 0), or nan, inf, -inf in any
  // case, with spaces or tabs around allowed. Throws on anything else ("3x", "0x10", "1e999").
  double number(size_t row, const std::string& name) const;
  // The cell of a row and column as text.
  const std::string& text(size_t row, const std::string& name) const;

private:
  static Conditions read(const std::string& text, const std::string& source, bool file);
  size_t column(const std::string& name) const;
  void checkRow(size_t row) const;
  std::string where(size_t row) const;

  // The file or text the table was read from; empty for a table built in code.
  std::string source_;
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> rows_;
  // The line each row starts on, from 1; 0 for a row added in code.
  std::vector<size_t> lines_;
};

}  // namespace Oculomata
