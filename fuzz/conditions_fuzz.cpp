// libFuzzer target for reading conditions: each input, as a CSV file, must load or throw the
// framework's Exception, with no crash, leak or overrun. What loads must be what the same
// text parses to, every cell must read as text and as a number or a clear error, and the
// table written back as CSV (every field quoted) must read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/csv_reader.h"
#include "scratch_file.h"

namespace {

using Oculomata::Conditions;

void check(bool ok) {
  if (!ok) std::abort();
}

std::string quoted(const std::string& field) {
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string asCsv(const Conditions& t) {
  std::string out;
  auto row = [&](auto cell) {
    for (size_t c = 0; c < t.names().size(); c++) out += (c ? "," : "") + quoted(cell(c));
    out += "\r\n";
  };
  row([&](size_t c) { return t.names()[c]; });
  for (size_t r = 0; r < t.size(); r++) row([&](size_t c) { return t.text(r, t.names()[c]); });
  return out;
}

bool same(const Conditions& a, const Conditions& b) {
  if (a.names() != b.names() || a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); r++)
    for (const std::string& name : a.names())
      if (a.text(r, name) != b.text(r, name)) return false;
  return true;
}

// The reader's records start on lines in order, none past the text's last line.
void checkRecords(const std::string& text) {
  std::vector<Oculomata::CsvRecord> records;
  try {
    records = Oculomata::readCsv(text);
  } catch (const Oculomata::CsvError& e) {
    check(!e.what.empty() && e.line >= 1);
    return;
  }
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  size_t last = 1;
  for (const Oculomata::CsvRecord& r : records) {
    check(r.line >= last && r.line <= lines && !r.fields.empty());
    last = r.line;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkRecords(text);
  const std::string& path = OculomataFuzz::writeScratch(".csv", data, size);
  Conditions table;
  try {
    table = Conditions::load(path);
  } catch (const Oculomata::Exception& e) {
    check(!e.message().empty());
    // A file whose last line has no line end may have been cut off, and is refused; text
    // from code is not. Otherwise the same text, parsed without the file, fails the same way.
    const bool cut = e.message().find("the last line has no line end") != std::string::npos;
    check(!cut || text.empty() || text.back() != '\n');
    try {
      Conditions::parse(text, path);
      check(cut);
    } catch (const Oculomata::Exception& again) {
      check(cut || again.message() == e.message());
    }
    return 0;
  }
  check(!table.names().empty());
  check(same(table, Conditions::parse(text, path)));
  for (size_t r = 0; r < table.size(); r++)
    for (const std::string& name : table.names()) {
      try {
        const double v = table.number(r, name);
        (void)v;
      } catch (const Oculomata::Exception& e) {
        check(e.title() == "FORMAT ERROR" && !e.message().empty());
      }
    }
  check(same(table, Conditions::parse(asCsv(table))));
  return 0;
}
