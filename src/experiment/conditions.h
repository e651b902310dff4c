#pragma once
// The conditions of an experiment: a table of named columns, one row per condition,
// read from a CSV file (RFC 4180) or built in code. Cells are kept as text.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Oculomata {

class Conditions {
public:
  // An empty table: no columns, no rows (the first add() names the columns).
  Conditions() = default;

  // Reads a CSV file whose first row names the columns; throws on a bad file.
  static Conditions load(const std::string& path);
  // Reads CSV text whose first row names the columns; source names it in messages.
  static Conditions parse(const std::string& text, const std::string& source = "CSV text");

  // Appends a row of (column, value) pairs; the first row of an empty table names the columns.
  void add(const std::vector<std::pair<std::string, std::string>>& row);
  // The number of rows.
  size_t size() const { return rows_.size(); }
  // The column names, in file order.
  const std::vector<std::string>& names() const { return names_; }
  // The cell of a row and column as a decimal number; throws when it is not one as a whole.
  double number(size_t row, const std::string& name) const;
  // The cell of a row and column as text.
  const std::string& text(size_t row, const std::string& name) const;

private:
  size_t column(const std::string& name) const;
  void checkRow(size_t row) const;

  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace Oculomata
