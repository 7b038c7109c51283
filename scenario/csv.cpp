/*
 * Parses CSV text in a single pass over a string_view, gathering characters into a field, fields
 * into a record and records into the result. A quoted field is read whole by an inner loop, so
 * commas and line breaks inside it stay part of the field. The line counter advances at each
 * record end and at each line break inside quotes, so a failure names the physical line where the
 * bad field began.
 */
#include "scenario/csv.h"

namespace scenario {

host::Result<std::vector<std::vector<std::string>>> parseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> record;
    std::string field;
    size_t i = 0;
    int line = 1;
    auto endRecord = [&] {
        record.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(record));
        record.clear();
        ++line;
    };
    while (i < text.size()) {
        // A quote opens a quoted field only at the start of a field, so in ab"c the quote is kept
        // as text.
        if (text[i] == '"' && field.empty()) {
            const int started = line;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // A doubled quote stands for one quote: "a""b" reads as a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                field += text[i++];
            }
            if (!closed)
                return host::Status::failure("record " + std::to_string(started) +
                                             ": a quoted field is not closed");
            // After a closing quote only a comma or a line end may follow, so "a"x fails.
            if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                return host::Status::failure("record " + std::to_string(started) +
                                             ": text after a closing quote");
            continue;
        }
        const char c = text[i++];
        if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i < text.size() && text[i] == '\n') {
            ++i;
            endRecord();
        } else if (c == '\n') {
            endRecord();
        } else {
            field += c;
        }
    }
    // This ends a last record that has no trailing line break; empty text gives no records, and a
    // final "\n" adds no empty record.
    if (!field.empty() || !record.empty()) endRecord();
    return records;
}

}  // namespace scenario
