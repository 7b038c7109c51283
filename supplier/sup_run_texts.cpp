/*
 * Builds the window's confirmation questions, closing messages, removed-rows note and status text
 * by joining fixed texts with the supplier, period and counts it is given.
 */
#include "supplier/sup_run_texts.h"

#include "supplier/sup_window_texts.h"

namespace supplier::texts {

std::string runQuestion(const std::string& supNo, const std::string& name,
                        const std::string& period) {
    return "是否要确认生成供应商“" + supNo + "--" + name + "”的[" + period + "]的进销存结算数据？" +
           kRunNote;
}

std::string allRunQuestion(const std::string& period) {
    return "是否要确认生成“所有”供应商的[" + period + "]的进销存结算数据？" + kAllRunNote;
}

std::string deleteQuestion(bool all, const std::string& supNo, const std::string& period) {
    if (all)
        return "是否要确认删除“所有”供应商的[" + period + "]期间的进销存结算数据？" + kDeleteNote;
    return "是否要确认删除供应商[" + supNo + "]的[" + period + "]期间的进销存结算数据？" +
           kDeleteNote;
}

std::string runClosing(const std::string& note) {
    // Without a note the closing is one fixed text; with one, the note sits between the saved text
    // and the question, with blank lines around it.
    if (note.empty()) return kSavedContinue;
    return std::string(kSaved) + "\n\n" + note + "\n\n" + kContinueQuestion;
}

std::string allRunClosing(bool noneListed, const std::string& removed, const std::string& note) {
    // Each optional part is added after a blank line only when present, in the order: done, nobody
    // listed, removed rows, note.
    std::string closing = kAllDone;
    if (noneListed) closing += std::string("\n\n") + kNoSupplierListed;
    if (!removed.empty()) closing += "\n\n" + removed;
    if (!note.empty()) closing += "\n\n" + note;
    return closing;
}

std::string removedRowsNote(const std::string& period,
                            const std::vector<std::pair<std::string, long>>& parties) {
    if (parties.empty()) return {};
    std::string list;
    long rows = 0;
    for (const auto& [party, n] : parties) {
        // Parties are joined by a list separator, each followed by its row count, and an empty
        // party number is shown as a placeholder; the counts are summed for the total, so (A,3)
        // and (B,2) give 5 rows.
        list += (list.empty() ? "" : "、") + (party.empty() ? std::string("（无编码）") : party) +
                "（" + std::to_string(n) + "行）";
        rows += n;
    }
    return "期间[" + period + "]原有的" + std::to_string(rows) +
           "行结算数据已删除，它们的单位不在供应商列表中：" + list;
}

std::string runProgress(size_t place, size_t total, const std::string& supNo) {
    return "正在进行供应商‘" + supNo + "’(" + std::to_string(place) + "/" + std::to_string(total) +
           ")的进销存结算......";
}

}  // namespace supplier::texts
