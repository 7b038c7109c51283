/*
 * Reads exported files back for the grid tests. parseCsv splits CSV text into records and fields,
 * and unzipMember pipes one member of a workbook through the unzip command. readSheet joins the
 * workbook's shared-strings table with the first worksheet's cells into a map keyed by references
 * of the kind cellRef builds. readSheet can also hand back the raw sheet XML, which styleOf
 * searches for a cell's style index, so a test calls readSheet first and passes its XML to
 * styleOf.
 */
#pragma once
// Reading an export back as a spreadsheet program reads it: the records of
// a CSV text, and the cells of a workbook's first sheet (shared strings
// resolved, numbers as written) with their styles.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace export_readback {

// A CSV text split into records and fields (quoted fields may hold commas).
inline std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // Starts with one record of one empty field, so text with no comma or line end yields a single
    // field; each comma opens a new field and each CRLF a new record.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote and both characters are consumed;
            // a lone quote closes the quoted part, and commas and line breaks in between are kept
            // as text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only CR followed by LF ends a record, and both characters are consumed; a bare LF or
            // CR outside quotes stays in the field's text.
            ++i;
            rows.emplace_back(1);
        } else {
            rows.back().back() += c;
        }
    }
    // Drops the empty record a final CRLF leaves behind, so a text ending in CRLF gives no extra
    // record; an empty text gives no records at all.
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return rows;
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string unzipMember(const std::string& zip, const std::string& member) {
    std::string out;
    std::string command = "unzip -p '" + zip + "' '" + member + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

inline std::string unescapeXml(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // Each search resumes one past the last replacement; &amp; is handled last so that "&amp;lt;"
    // becomes "&lt;" rather than "<".
    for (const auto& [from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, strlen(from), to);
    return s;
}

// The first worksheet's cells by reference ("A1"): shared strings resolved,
// numbers as written.
inline std::map<std::string, std::string> readSheet(const std::string& xlsx,
                                                    std::string* sheetXml = nullptr) {
    std::vector<std::string> strings;
    std::string shared = unzipMember(xlsx, "xl/sharedStrings.xml");
    // Matches only entries holding a single plain <t> element; the position of each match in the
    // list is the shared-string index that cells refer to.
    std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si);
         it != std::sregex_iterator(); ++it)
        strings.push_back(unescapeXml((*it)[1]));
    std::string sheet = unzipMember(xlsx, "xl/worksheets/sheet1.xml");
    if (sheetXml) *sheetXml = sheet;
    std::map<std::string, std::string> cells;
    std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)");
    std::regex value("<v>([^<]*)</v>");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell);
         it != std::sregex_iterator(); ++it) {
        std::string attrs = (*it)[2], inner = (*it)[4];
        std::smatch v;
        // A cell with no <v> element, such as a self-closing one, is left out of the map.
        if (!std::regex_search(inner, v, value)) continue;
        std::string text = v[1];
        // A t="s" cell holds an index into the shared strings; at() throws std::out_of_range for
        // an index past the list, and stoul throws on a value that is not a number.
        if (attrs.find("t=\"s\"") != std::string::npos) text = strings.at(std::stoul(text));
        cells[(*it)[1]] = text;
    }
    return cells;
}

inline std::string cellRef(size_t column, size_t row) {
    std::string letters;
    // Bijective base 26 over the zero-based column: 0 gives A and 25 gives Z, while 26 gives c =
    // 27, whose last letter is A from 26 % 26, then c = 1 gives another A, so AA; the row is made
    // one-based, so cellRef(26, 0) is "AA1".
    for (size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// The style index of a cell of the sheet ("" when it has none).
inline std::string styleOf(const std::string& sheetXml, const std::string& ref) {
    std::smatch m;
    // The reference goes into the pattern as it stands, which holds for letters and digits; the s
    // attribute must follow r inside the same tag.
    const std::regex style("<c r=\"" + ref + "\"[^>]*? s=\"([0-9]+)\"");
    return std::regex_search(sheetXml, m, style) ? std::string(m[1]) : std::string();
}

}  // namespace export_readback
