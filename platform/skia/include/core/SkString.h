// A UTF-8 string value (family names, feature tags). Any thread, one writer at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Wraps a std::string and lets callers pass C strings that may be null, turning null text into
// empty text before it reaches the standard library, which does not accept null. Sizes and offsets
// count bytes, not characters, so an edit at an arbitrary offset can split a multi-byte UTF-8
// sequence. Copies own their text, while the pointers and views handed out refer to this string's
// buffer and can go stale once it is changed or destroyed.
class SkString {
public:
    SkString() = default;
    // Starts as length zero bytes, ready to be filled through writable_str(). size() stays at
    // length even if less is written.
    explicit SkString(size_t length) : fStr(length, '\0') {}
    // A null text is the empty string.
    explicit SkString(const char text[]) : fStr(text ? text : "") {}
    // Takes exactly length bytes, embedded zeros included, so text must have that many readable.
    // With null text the length is ignored.
    SkString(const char text[], size_t length) : fStr(text ? std::string(text, length) : std::string()) {}
    explicit SkString(std::string_view text) : fStr(text) {}
    explicit SkString(const std::string& text) : fStr(text) {}

    size_t size() const { return fStr.size(); }
    bool isEmpty() const { return fStr.empty(); }
    const char* c_str() const { return fStr.c_str(); }
    const char* data() const { return fStr.data(); }
    char* data() { return fStr.data(); }
    // Only the existing size() bytes may be written; call resize() first to make room.
    char* writable_str() { return fStr.data(); }
    // No bounds check: n may be at most size(), where the terminating zero is read.
    char operator[](size_t n) const { return fStr[n]; }
    std::string_view view() const { return fStr; }

    bool equals(const SkString& other) const { return fStr == other.fStr; }
    bool equals(const char text[]) const { return fStr == (text ? text : ""); }
    // Null text forces the length to 0, so it equals only an empty string.
    bool equals(const char text[], size_t length) const { return view() == std::string_view(text ? text : "", text ? length : 0); }
    // A null or empty prefix matches every string.
    bool startsWith(const char prefix[]) const { return view().starts_with(prefix ? prefix : ""); }
    bool startsWith(char c) const { return !fStr.empty() && fStr.front() == c; }
    bool endsWith(const char suffix[]) const { return view().ends_with(suffix ? suffix : ""); }
    bool endsWith(char c) const { return !fStr.empty() && fStr.back() == c; }
    // Byte offset of the first match, or -1.
    int find(const char substring[]) const;
    // Offset 0 is a match at the start, hence >= 0 and not > 0.
    bool contains(const char substring[]) const { return find(substring) >= 0; }
    bool contains(char c) const { return fStr.find(c) != std::string::npos; }

    void reset() { fStr.clear(); }
    void resize(size_t length) { fStr.resize(length); }
    void set(const SkString& src) { fStr = src.fStr; }
    void set(const char text[]) { fStr = text ? text : ""; }
    void set(const char text[], size_t length) { fStr = text ? std::string(text, length) : std::string(); }
    void append(const SkString& str) { fStr += str.fStr; }
    void append(const char text[]) { fStr += text ? text : ""; }
    void append(const char text[], size_t length) {
        if (text) fStr.append(text, length);
    }
    void appendUnichar(int32_t unichar);
    void appendS32(int32_t value) { fStr += std::to_string(value); }
    void appendU32(uint32_t value) { fStr += std::to_string(value); }
    void prepend(const char text[]) { fStr.insert(0, text ? text : ""); }
    // An offset past the end is clamped, so the text is appended; std::string::insert would throw
    // instead.
    void insert(size_t offset, const char text[]) { fStr.insert(std::min(offset, fStr.size()), text ? text : ""); }
    void remove(size_t offset, size_t length) {
        // The guard avoids the exception erase() throws for an offset beyond the end. A length
        // that is too long is cut at the end: remove(1, 100) on "abc" leaves "a".
        if (offset < fStr.size()) fStr.erase(offset, length);
    }
    // printf-style formatting, replacing or appending.
    void printf(const char format[], ...) __attribute__((format(printf, 2, 3)));
    // The attribute counts the implicit this as argument 1, so the format is 2 and its values
    // start at 3.
    void appendf(const char format[], ...) __attribute__((format(printf, 2, 3)));

    SkString& operator=(const char text[]) {
        set(text);
        return *this;
    }
    SkString& operator+=(const SkString& s) {
        append(s);
        return *this;
    }
    SkString& operator+=(const char text[]) {
        append(text);
        return *this;
    }
    SkString& operator+=(char c) {
        fStr += c;
        return *this;
    }
    friend bool operator==(const SkString& a, const SkString& b) { return a.fStr == b.fStr; }
    friend bool operator!=(const SkString& a, const SkString& b) { return a.fStr != b.fStr; }
    // Orders by byte value, not by any locale's rules.
    friend bool operator<(const SkString& a, const SkString& b) { return a.fStr < b.fStr; }
    void swap(SkString& other) noexcept { fStr.swap(other.fStr); }

private:
    std::string fStr;
};

// A free function has no implicit this, so the format is argument 1 here.
SkString SkStringPrintf(const char format[], ...) __attribute__((format(printf, 1, 2)));
