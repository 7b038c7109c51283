#pragma once
// The string arena of a grid: the texts too long to sit in a cell, and the
// units of decimals too wide for 64 bits. Append-only until cleared, so a
// cell kept as an original value stays readable after its row changes.
//
// Texts are addressed by an offset into a space cut in 64 KiB blocks. Blocks
// are filled one after the other and never move once full, so the arena
// grows without copying what it holds (a copy would briefly double it, and
// the freed copy would stay resident in the heap). The block being filled
// starts small and doubles up to 64 KiB, so a grid with a single long text
// costs a few hundred bytes. A text longer than a quarter block gets a
// contiguous allocation of its own spanning as many blocks of the offset
// space as it needs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace host::dataview {

class Arena {
  public:
    static constexpr int kBlockShift = 16;
    static constexpr size_t kBlock = size_t(1) << kBlockShift;

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Stores `text` (which may lie in this arena), returns its offset.
    uint64_t add(std::string_view text);
    [[nodiscard]] std::string_view at(uint64_t off, uint32_t len) const {
        return {blocks_[off >> kBlockShift] + (off & (kBlock - 1)), len};
    }
    void clear();
    // Exchanges the texts of two arenas.
    void swap(Arena& other) noexcept;
    // Bytes allocated.
    [[nodiscard]] size_t bytes() const { return allocated_; }

  private:
    uint64_t addLarge(std::string_view text);

    std::vector<const char*> blocks_;  // per block of the offset space: its bytes
    std::vector<std::unique_ptr<char[]>> owned_;
    size_t current_ = SIZE_MAX;  // the block being filled (index in blocks_)
    size_t currentOwned_ = 0;    // its allocation (index in owned_)
    size_t used_ = 0;            // bytes of it in use
    size_t capacity_ = 0;        // bytes of it allocated
    size_t allocated_ = 0;
};

}  // namespace host::dataview
