#include "experiment/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Oculomata {

std::string numberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Locale-free both ways, so a program's own locale never puts a comma in a file.
  char text[32];
  char* end = text;
  for (int digits = 15; digits <= 17; digits++) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    double back = 0;
    std::from_chars(text, end, back);
    if (back == value) break;
  }
  return std::string(text, end);
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text[first, last) is word, in any case.
bool isWord(const std::string& text, size_t first, size_t last, const char* word) {
  size_t i = first;
  for (; i < last && *word; i++, word++)
    if (lower(text[i]) != *word) return false;
  return i == last && !*word;
}
}  // namespace

NumberRead readNumber(const std::string& text, double& value) {
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) first++;
  while (last > first && isSpace(text[last - 1])) last--;
  size_t i = first;
  const bool negative = i < last && text[i] == '-';
  if (i < last && (text[i] == '+' || text[i] == '-')) i++;
  if (isWord(text, i, last, "nan")) {
    value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return NumberRead::NUMBER;
  }
  if (isWord(text, i, last, "inf") || isWord(text, i, last, "infinity")) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return NumberRead::NUMBER;
  }
  // The decimal form, and the power of ten of its leading digit, to tell an underflow from
  // an overflow: leading is the number of digits before the point from the first non-zero
  // one (or minus the zeros after the point before it).
  const size_t mantissa = i;
  long leading = 0;
  bool nonZero = false;
  size_t digits = 0;
  for (; i < last && isDigit(text[i]); i++, digits++) {
    nonZero = nonZero || text[i] != '0';
    if (nonZero) leading++;
  }
  if (i < last && text[i] == '.') {
    for (i++; i < last && isDigit(text[i]); i++, digits++) {
      if (!nonZero && text[i] == '0') leading--;
      nonZero = nonZero || text[i] != '0';
    }
  }
  if (digits == 0) return NumberRead::NOT_A_NUMBER;
  long exponent = 0;
  if (i < last && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    const bool down = i < last && text[i] == '-';
    if (i < last && (text[i] == '+' || text[i] == '-')) i++;
    size_t exponentDigits = 0;
    for (; i < last && isDigit(text[i]); i++, exponentDigits++)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (exponentDigits == 0) return NumberRead::NOT_A_NUMBER;
    if (down) exponent = -exponent;
  }
  if (i != last) return NumberRead::NOT_A_NUMBER;
  // from_chars reads in the "C" convention whatever the locale; it takes no '+'.
  double read = 0;
  const auto result = std::from_chars(text.data() + mantissa, text.data() + last, read);
  if (result.ec == std::errc::result_out_of_range) {
    if (leading + exponent > 0) return NumberRead::TOO_LARGE;
    read = 0;
  } else if (result.ec != std::errc() || result.ptr != text.data() + last) {
    return NumberRead::NOT_A_NUMBER;
  }
  value = negative ? -read : read;
  return NumberRead::NUMBER;
}

}  // namespace Oculomata
