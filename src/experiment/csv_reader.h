#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// An RFC 4180 reader: quoted fields with commas, doubled quotes and line breaks; CRLF or
// LF line ends; a UTF-8 byte-order mark at the start is skipped; empty last lines are ignored.
#include <cstddef>
#include <string>
#include <vector>

namespace Oculomata {

// One record and the line on which it starts (from 1).
struct CsvRecord {
  // The fields, unquoted.
  std::vector<std::string> fields;
  // The line on which the record starts, from 1.
  size_t line;
  // The line holds nothing at all (a quoted empty field is not blank).
  bool blank;
  // A line end follows the record; false only for a last record that runs to the end of
  // the text, as a row does when its file was cut off while it was written.
  bool ended = true;
};

// A malformed text: what is wrong, and the line where it was found.
struct CsvError {
  // What is wrong.
  std::string what;
  // The line where it was found, from 1.
  size_t line;
};

// Splits text into records; throws CsvError on an unterminated quote or a stray one.
std::vector<CsvRecord> readCsv(const std::string& text);

}  // namespace Oculomata
