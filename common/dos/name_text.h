// How the DOS services compare names: ASCII letters without case, and a
// name ending at its first zero character.
#pragma once

#include <cstddef>
#include <string_view>

inline char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// DOS names are zero-terminated: nothing after a zero character belongs to the name.
inline std::string_view UpToZero(std::string_view name) { return name.substr(0, name.find('\0')); }
