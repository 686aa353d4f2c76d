// The letter-case rule and the order of texts, from Windows' own tables: upper case by the
// invariant locale (whatever the user's own locale is, so that a name's extension is
// judged the same everywhere, as on Linux), order by the user's locale.

#include <windows.h>

#include "Win32Files.h"
#include "platform/files/Paths.h"

namespace platform {

namespace {

// The length of the UTF-8 sequence that a lead byte opens; 0 for a byte that opens none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::wstring UpperInvariant(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size,
                                     nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return text;
  std::wstring upper(static_cast<size_t>(length), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size, &upper[0], length,
                  nullptr, nullptr, 0);
  return upper;
}

}  // namespace

// Sequence by sequence, so that a byte that is no character keeps its value.
std::string AnsiUpperCase(const std::string& text) {
  std::string upper;
  upper.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    const std::wstring wide = length == 0 || i + length > text.size()
                                  ? std::wstring()
                                  : win32::Widen(text.substr(i, length));
    if (wide.empty()) {
      upper += text[i++];
      continue;
    }
    upper += win32::Narrow(UpperInvariant(wide));
    i += length;
  }
  return upper;
}

int AnsiCompareStr(const std::string& a, const std::string& b) {
  const std::wstring wideA = win32::Widen(a);
  const std::wstring wideB = win32::Widen(b);
  if ((wideA.empty() && !a.empty()) || (wideB.empty() && !b.empty())) return a.compare(b);
  const int order =
      ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wideA.data(), static_cast<int>(wideA.size()),
                        wideB.data(), static_cast<int>(wideB.size()), nullptr, nullptr, 0);
  if (order != 0 && order != CSTR_EQUAL) return order - CSTR_EQUAL;
  return a.compare(b);  // the locale may treat different texts as equal; they are not
}

}  // namespace platform
