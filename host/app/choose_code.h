#pragma once
// The generic choice dialog's request (pub_f_choose_code): the rows of a
// query for the operator to pick from. The host dialog "pub_w_choose_code"
// receives it as the message object's objectParm and answers with the chosen
// rows as text: each row's fields joined by "^", the key column first and the
// other columns in query order; several rows (multiple choice) joined by "|";
// "" when the operator cancels.

#include <string>
#include <vector>

#include "host/value/value.h"

namespace host::app {

inline constexpr const char* kChooseCodeDialog = "pub_w_choose_code";
// The lead of a chooser's list that could not be read, before the database's
// reason: a chooser says it and offers nothing, never an empty list.
inline constexpr const char* kChoiceListUnread = "读取选择列表失败：\n\n";

struct ChooseCodeRequest {
    std::string title;
    std::string style;         // "grid"
    std::string keyColumn;     // column whose value is the answer's first field
    std::string returnColumn;  // column the caller is after (shown first)
    bool multiple = false;     // "Y": several rows may be chosen
    std::string filter;        // initial filter text
    std::string modify;        // heading changes for the dialog's grid
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;

    // The answer for the chosen rows (0-based indexes into `rows`).
    [[nodiscard]] std::string answerFor(const std::vector<size_t>& chosen) const;
};

}  // namespace host::app
