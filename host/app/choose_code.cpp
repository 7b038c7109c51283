/*
 * Turns the operator's chosen row indexes into the dialog's answer text. It finds the key column
 * by a case-insensitive name match and puts that column's value first in each row.
 */
#include "host/app/choose_code.h"

#include <algorithm>
#include <cctype>

namespace host::app {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string ChooseCodeRequest::answerFor(const std::vector<size_t>& chosen) const {
    size_t key = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        // The last column matching keyColumn wins; with no match the key stays column 0.
        if (sameName(columns[c], keyColumn)) key = c;
    }
    std::string answer;
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Indexes past the rows are skipped without adding a '|' separator.
        if (chosen[i] >= rows.size()) continue;
        const auto& row = rows[chosen[i]];
        if (!answer.empty()) answer += '|';
        if (key < row.size()) answer += row[key].toString();
        for (size_t c = 0; c < row.size(); ++c) {
            if (c == key) continue;
            answer += '^';
            answer += row[c].toString();
        }
    }
    return answer;
}

}  // namespace host::app
