/*
 * Holds report lines as fixed-size entries. A kept line's entry indexes stored_. A made line's
 * entry packs its kind, level and freshness into `stored` with the kMade bit, and operator[] then
 * asks the source to make the line. kind() answers in both cases without making the line, and a
 * made line needs setSource before it is read.
 */
#include "host/dataview/report_lines.h"

#include <stdexcept>

namespace host::dataview {

namespace {
// A made line's `stored`: kMade, the kind in bits 24-27, the level in bits
// 1-23, freshness in bit 0.
constexpr int kKindShift = 24;
// Levels above 0x7FFFFF keep only their low 23 bits.
constexpr uint32_t kLevelMask = 0x7FFFFFu;
}  // namespace

const std::string& ReportCell::shown() const {
    static const std::string kNone;
    return suppressed ? kNone : text;
}

ReportLines::ReportLines() = default;
ReportLines::~ReportLines() = default;
ReportLines::ReportLines(ReportLines&&) noexcept = default;
ReportLines& ReportLines::operator=(ReportLines&&) noexcept = default;
ReportLines::ReportLines(const ReportLines&) = default;
ReportLines& ReportLines::operator=(const ReportLines&) = default;

// For example, a group trailer (kind 3) at level 2, not fresh: kMade | 3<<24 | 2<<1 gives
// 0x83000004.
uint32_t ReportLines::made(LineKind kind, int level, bool fresh) {
    return kMade | static_cast<uint32_t>(kind) << kKindShift |
           (static_cast<uint32_t>(level) & kLevelMask) << 1 | (fresh ? 1u : 0u);
}

ReportLine ReportLines::operator[](size_t i) const {
    const Entry& e = entries_[i];
    // A kept line comes back as a copy, so changing the result leaves the layout unchanged;
    // stored() gives the line to change in place.
    if (!(e.stored & kMade)) return stored_[e.stored];
    return source_->make(kind(i), static_cast<int>(e.stored >> 1 & kLevelMask), e.row, e.page,
                         (e.stored & 1u) != 0);
}

LineKind ReportLines::kind(size_t i) const {
    const Entry& e = entries_[i];
    if (!(e.stored & kMade)) return stored_[e.stored].kind;
    return static_cast<LineKind>(e.stored >> kKindShift & 0x7Fu);
}

void ReportLines::push_back(ReportLine line) {
    entries_.push_back(
        {static_cast<uint32_t>(line.row), line.page, static_cast<uint32_t>(stored_.size())});
    stored_.push_back(std::move(line));
}

void ReportLines::pushMade(LineKind kind, int level, long row, int page, bool fresh) {
    entries_.push_back({static_cast<uint32_t>(row), page, made(kind, level, fresh)});
}

void ReportLines::setSource(std::shared_ptr<const LineSource> source) {
    source_ = std::move(source);
}

ReportLine& ReportLines::stored(size_t i) {
    // at() checks the index first and throws out_of_range past the end, before a made line raises
    // logic_error.
    if (entries_.at(i).stored & kMade)
        throw std::logic_error("a line made from the grid is not stored");
    return stored_[entries_[i].stored];
}

size_t ReportLines::memoryBytes() const {
    // An estimate: capacities times element sizes, plus text capacity above 15 characters, taken
    // to live on the heap. Values and the source are not counted.
    size_t bytes = entries_.capacity() * sizeof(Entry) + stored_.capacity() * sizeof(ReportLine);
    for (const auto& l : stored_) {
        bytes += l.cells.capacity() * sizeof(ReportCell);
        for (const auto& c : l.cells) bytes += c.text.capacity() > 15 ? c.text.capacity() : 0;
    }
    return bytes;
}

}  // namespace host::dataview
