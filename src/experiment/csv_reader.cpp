/*
 * Walks the text once with the index i: a pass of the outer loop reads one record, a pass of the
 * inner loop one field with the comma or line end after it. The line count also grows at line
 * breaks inside quotes, so a record's number is its true place in the text.
 */
#include "experiment/csv_reader.h"

namespace Oculomata {

std::vector<CsvRecord> readCsv(const std::string& text) {
  std::vector<CsvRecord> records;
  size_t i = 0, n = text.size(), line = 1;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < n) {
    CsvRecord record{{}, line, text[i] == '\n' || text.compare(i, 2, "\r\n") == 0};
    std::string field;
    bool ended = false;
    while (!ended) {
      field.clear();
      if (i < n && text[i] == '"') {
        // Kept apart because line moves on inside the quotes, and the error must name where the
        // field began.
        const size_t opened = line;
        i++;
        for (;;) {
          if (i >= n) throw CsvError{"a quoted field opened here is never closed", opened};
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            i++;
            break;
          }
          if (text[i] == '\n') line++;
          field += text[i++];
        }
        if (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
          throw CsvError{"text follows the closing quote of a field", line};
      } else {
        // A CR ends the field just when an LF follows; a lone CR stays in the text.
        while (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
          if (text[i] == '"') throw CsvError{"a quote inside an unquoted field", line};
          field += text[i++];
        }
      }
      record.fields.push_back(field);
      if (i < n && text[i] == ',') {
        // The loop goes on after a comma even at the end of the text, so "a," gives two fields,
        // the second empty.
        i++;
      } else {
        if (i < n) {
          i += text[i] == '\r' ? 2 : 1;
          line++;
        } else {
          record.ended = false;
        }
        ended = true;
      }
    }
    records.push_back(std::move(record));
  }
  // Empty last lines (a bare line end before the end of the text) carry no record.
  while (!records.empty() && records.back().blank) records.pop_back();
  return records;
}

}  // namespace Oculomata
