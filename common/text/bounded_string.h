// A text of fixed capacity: assigning a longer text keeps its first N characters.
//
// The DOS texts hold up to 255 characters behind one length byte; a host path
// (up to the host's path limit) needs a wider length, chosen by the capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

template <std::size_t N>
class BoundedString {
  static_assert(N >= 1 && N <= 65535, "a bounded string holds 1 to 65535 characters");
  using Length = std::conditional_t<(N <= 255), std::uint8_t, std::uint16_t>;

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr BoundedString() = default;
  constexpr BoundedString(std::string_view text) { Assign(text); }
  constexpr BoundedString(const char* text) { Assign(text); }
  template <std::size_t M>
  constexpr BoundedString(const BoundedString<M>& other) {
    Assign(other.view());
  }

  constexpr BoundedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  constexpr BoundedString& operator=(const char* text) {
    Assign(text);
    return *this;
  }
  template <std::size_t M>
  constexpr BoundedString& operator=(const BoundedString<M>& other) {
    Assign(other.view());
    return *this;
  }

  constexpr void Assign(std::string_view text) {
    length_ = static_cast<Length>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }
  // Appends as much of text as still fits.
  constexpr void Append(std::string_view text) {
    std::size_t room = N - length_;
    std::size_t take = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < take; ++i) chars_[length_ + i] = text[i];
    length_ = static_cast<Length>(length_ + take);
  }
  constexpr void Append(char c) { Append(std::string_view(&c, 1)); }
  constexpr void Clear() { length_ = 0; }
  // Keeps the first count characters (no-op when count >= size).
  constexpr void Truncate(std::size_t count) {
    if (count < length_) length_ = static_cast<Length>(count);
  }

  constexpr std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  // 0-based character access; the byte value is Byte(i).
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  constexpr char back() const { return chars_[length_ - 1]; }

  friend constexpr bool operator==(const BoundedString& a, std::string_view b) {
    return a.view() == b;
  }
  template <std::size_t M>
  friend constexpr bool operator==(const BoundedString& a, const BoundedString<M>& b) {
    return a.view() == b.view();
  }

 private:
  Length length_ = 0;
  std::array<char, N> chars_{};
};
