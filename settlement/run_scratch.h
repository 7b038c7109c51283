#pragma once
// The working memory of the engine's steps, kept from day to day and from run
// to run as the engine's rows are (result_buffer.h): the row ids the flow
// passes' read plan finds, the valuation's cost keys and answers, the save's
// stored keys and the order it writes in. Emptied,
// never freed, by each step that uses it: a day's steps then take no fresh
// pages, whose first touch the system pays for in clearing them (some
// milliseconds a megabyte on a virtual machine). Internal to the engine.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settlement/lookups.h"
#include "settlement/result_buffer.h"
#include "settlement/stored_rows.h"

namespace settlement {

struct RunScratch {
    // The flow passes' read plan: the row ids of the range on the way.
    std::vector<int64_t> flowRowIds;

    // The valuation: the rows' warehouse-and-item keys and their cost prices.
    std::vector<CostKey> costKeys;
    std::vector<FoundPrice> costs;

    // The save: the stored rows of the range (row id and key texts, each
    // key's texts ending at `keyEnds`), the buffer row each was found at,
    // each result row's row id (or none) and the rows to delete.
    std::vector<int64_t> rowids;
    std::vector<uint32_t> keyEnds;
    std::string keyTexts;
    std::vector<ResultBuffer::Key> keys;
    std::vector<long> found;
    std::vector<int64_t> stored, gone;
    // On a server, the stored rows' figures, read with their keys.
    StoredRows storedRows;

    // The order the save writes in: the updates by row id, then the inserts
    // by key. A key that fits (day, warehouse and item of up to 30 bytes
    // together) is packed into words that compare as the key does; else the
    // key texts are copied side by side and compared as texts.
    struct PackedKey {
        uint64_t word[4];
        uint32_t row;
    };
    struct TextKey {
        std::string_view day, branch, item;
        uint32_t row;
    };
    std::vector<std::pair<int64_t, uint32_t>> updates;
    std::vector<PackedKey> packed;
    std::vector<TextKey> texts;
    std::string insertTexts;
    std::vector<uint32_t> order;
};

}  // namespace settlement
