// The letter-case rule and the order of texts, from the C library's locales: upper case
// by the Unicode tables of the C.UTF-8 locale (whatever the user's own locale is, so that
// a name's extension is judged the same everywhere), order by the collation of the user's
// locale as the environment sets it.

#include <locale.h>
#include <string.h>
#include <wctype.h>

#include "platform/files/Paths.h"

namespace platform {

namespace {

// The locale whose tables give the letter case; none when the system lacks it, and then
// only ASCII letters change.
locale_t CaseLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

locale_t CollationLocale() {
  static const locale_t locale = newlocale(LC_COLLATE_MASK, "", locale_t{});
  return locale;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when the bytes there are
// not a well-formed sequence.
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& codePoint) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) return codePoint = lead, 1;
  if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F, least = 0x80;
  if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0F, least = 0x800;
  if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07, least = 0x10000;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

void EncodeUtf8(char32_t value, std::string& out) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

char32_t ToUpper(char32_t c) {
  const locale_t locale = CaseLocale();
  if (locale == locale_t{}) return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::string AnsiUpperCase(const std::string& text) {
  std::string upper;
  upper.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(text, i, c);
    if (length == 0) {  // a byte that is no character keeps its value
      upper += text[i++];
      continue;
    }
    EncodeUtf8(ToUpper(c), upper);
    i += length;
  }
  return upper;
}

int AnsiCompareStr(const std::string& a, const std::string& b) {
  const locale_t locale = CollationLocale();
  const int order = locale == locale_t{} ? 0 : strcoll_l(a.c_str(), b.c_str(), locale);
  if (order != 0) return order;
  return a.compare(b);  // the locale may treat different texts as equal; they are not
}

}  // namespace platform
