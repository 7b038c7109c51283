#pragma once
// One text column of a result row, or null, in 16 bytes.
//
// A result row carries seven text columns besides its key (the range's two
// days, memo, other1..other3, flag), nearly all short or null; as optional
// strings they took 272 of a row's 750 bytes, and a month's daily run holds
// two million rows. A text of up to 15 bytes stands in place; a longer one
// (up to 4 GB) is kept on the heap.
//
// It reads like the optional string it replaces: `if (text)`, `*text` (a
// view of the characters), comparison with a string, assignment of a string
// or of std::nullopt.

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace settlement {

class ShortText {
  public:
    static_assert(sizeof(char*) == 8, "a heap text's pointer and length share the buffer");
    ShortText() = default;
    ShortText(std::nullopt_t) {}                 // NOLINT: reads as the optional it replaces
    ShortText(std::string_view s) { set(s); }    // NOLINT
    ShortText(const std::string& s) { set(s); }  // NOLINT
    ShortText(const char* s) { set(s); }         // NOLINT
    ShortText(const ShortText& o) {
        if (o) set(*o);
    }
    ShortText(ShortText&& o) noexcept { take(o); }
    // Each assignment makes the new text first: the old one may be what it
    // is made from.
    ShortText& operator=(const ShortText& o) {
        ShortText made(o);
        release();
        take(made);
        return *this;
    }
    ShortText& operator=(ShortText&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ShortText& operator=(std::string_view s) {
        ShortText made(s);
        release();
        take(made);
        return *this;
    }
    ShortText& operator=(const std::string& s) { return *this = std::string_view(s); }
    ShortText& operator=(const char* s) { return *this = std::string_view(s); }
    ShortText& operator=(std::nullopt_t) {
        release();
        return *this;
    }
    ~ShortText() { release(); }

    [[nodiscard]] bool has_value() const { return tag_ != kNull; }
    explicit operator bool() const { return has_value(); }
    // The characters ("" for null: test first).
    std::string_view operator*() const {
        if (tag_ == kHeap) return {heapData(), heapSize()};
        if (tag_ == kNull) return {};
        return {buf_, tag_};
    }

    friend bool operator==(const ShortText& a, std::string_view b) { return a && *a == b; }
    friend bool operator==(const ShortText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const ShortText& a, const std::string& b) {
        return a == std::string_view(b);
    }
    friend bool operator==(const ShortText& a, const ShortText& b) {
        return a.has_value() == b.has_value() && *a == *b;
    }
    friend std::ostream& operator<<(std::ostream& out, const ShortText& t) {
        return t ? out << '"' << *t << '"' : out << "null";
    }

  private:
    static constexpr uint8_t kInPlace = 15;
    static constexpr uint8_t kHeap = 0xfe;
    static constexpr uint8_t kNull = 0xff;

    // A heap text keeps its pointer in the first eight bytes of the buffer
    // and its length in the next four.
    [[nodiscard]] char* heapData() const {
        char* p;
        std::memcpy(&p, buf_, sizeof p);
        return p;
    }
    [[nodiscard]] uint32_t heapSize() const {
        uint32_t n;
        std::memcpy(&n, buf_ + sizeof(char*), sizeof n);
        return n;
    }
    void set(std::string_view s) {
        if (s.size() <= kInPlace) {
            std::memcpy(buf_, s.data(), s.size());
            tag_ = static_cast<uint8_t>(s.size());
            return;
        }
        const auto n = static_cast<uint32_t>(s.size());
        char* p = new char[n];
        std::memcpy(p, s.data(), n);
        std::memcpy(buf_, &p, sizeof p);
        std::memcpy(buf_ + sizeof p, &n, sizeof n);
        tag_ = kHeap;
    }
    // Takes over `o`'s text (a heap text's pointer with it); `o` is null after.
    void take(ShortText& o) {
        std::memcpy(buf_, o.buf_, sizeof buf_);
        tag_ = o.tag_;
        o.tag_ = kNull;
    }
    void release() {
        if (tag_ == kHeap) delete[] heapData();
        tag_ = kNull;
    }

    char buf_[kInPlace];
    uint8_t tag_ = kNull;
};
static_assert(sizeof(ShortText) == 16);

}  // namespace settlement
