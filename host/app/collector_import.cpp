/*
 * Reads a collector file into code-and-quantity lines and feeds them to a CollectorSheet.
 * parseCollectorText decodes the bytes, as UTF-8 or else as GB18030 through iconv. It then splits
 * each line at its first separator, skips a possible heading line and stops at the first bad line.
 * importCollectorFile copies the lines into the sheet's import buffer and hands them to the sheet
 * one at a time, under a progress indicator for long files. Last, it reports the block of line
 * rows produced; it reports failures through sheet.tell before returning -1.
 */
#include "host/app/collector_import.h"

#include <iconv.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/app/functions.h"
#include "host/dataview/result_grid.h"
#include "host/services/document_line_lookup.h"
#include "host/services/text_helpers.h"

namespace host::app {
namespace {

constexpr const char* kNothingImported = "，没有导入任何数据！";
constexpr const char* kProgressTitle = "导入数据";

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Each lead byte fixes how many 10xxxxxx continuation bytes follow; a lead byte of
        // 0x80–0xC1 or above 0xF4 means the text is not UTF-8 and goes to the GBK conversion.
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if ((c & 0xF0) == 0xE0)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // The last continuation byte must be inside the text; e.g. a lead byte 0xC3 as the final
        // byte fails here.
        if (i + follow >= s.size() && follow > 0) return false;
        for (size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
}

// GBK (read as GB18030, its superset) to UTF-8; nullopt when the bytes are
// not such text either.
std::optional<std::string> gbkToUtf8(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Twice the input is enough room: a two-byte GBK character becomes three UTF-8 bytes and a
    // single byte stays one.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    // A conversion error or any input left unconsumed, such as a character cut off at the end,
    // counts as failure.
    const bool ok =
        iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // Trims the buffer to the bytes actually written.
    out.resize(out.size() - outLeft);
    return out;
}

bool isBlank(char c) {
    // '\n' is not a blank because getline has already removed it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isSeparator(char c) {
    return c == '\t' || c == ',' || c == ';' || c == ' ';
}

// Digits with an optional decimal point ("12", "0.5", "3.", ".25").
bool isPlainNumber(std::string_view s) {
    size_t digits = 0, points = 0;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // e.g. "." alone fails for lack of a digit and "1.2.3" fails for two points; signs and
    // exponents are refused.
    return digits > 0 && points <= 1;
}

bool hasDigit(std::string_view s) {
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
    return false;
}

std::string lineError(long line, const std::string& what) {
    return "导入文件第" + std::to_string(line) + "行" + what + kNothingImported;
}

// Ends the progress indicator however the import ends.
class ProgressShown {
  public:
    ProgressShown(Functions& f, bool on) : f_(f), on_(on) {
        if (on_) f_.pub_f_process_init(kProgressTitle);
    }
    ~ProgressShown() {
        if (on_) f_.pub_f_process_stop();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
    void step(long done, long total) {
        if (!on_) return;
        // The fraction done is a Decimal; a failed division shows zero.
        f_.pub_f_process("已导入 " + std::to_string(done) + "/" + std::to_string(total) + " 行",
                         Decimal::divide(Decimal(done), Decimal(total)).value_or(Decimal()));
    }

  private:
    Functions& f_;
    bool on_;
};

}  // namespace

CollectorRead parseCollectorText(std::string_view bytes, const KnownItem& isItem) {
    CollectorRead read;
    // The byte-order mark is dropped before the encoding test so it does not end up in the first
    // code.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string text;
    if (validUtf8(bytes)) {
        text = std::string(bytes);
    } else if (auto converted = gbkToUtf8(bytes)) {
        text = std::move(*converted);
    } else {
        read.error = std::string("导入文件既不是UTF-8也不是GBK编码的文本") + kNothingImported;
        return read;
    }

    std::istringstream in(text);
    std::string raw;
    long number = 0;
    bool first = true;
    // number counts every physical line, blank ones included, so the messages match the file's
    // line numbers.
    while (std::getline(in, raw)) {
        ++number;
        const std::string_view line = trimBlanks(raw);
        if (line.empty()) continue;
        size_t cut = 0;
        while (cut < line.size() && !isSeparator(line[cut])) ++cut;
        const std::string_view code = line.substr(0, cut);
        std::string_view rest =
            cut < line.size() ? trimBlanks(line.substr(cut + 1)) : std::string_view();
        // The mark is dropped only when the first separator was a blank, so "A001 , 5" reads
        // quantity 5, while "A001,,5" keeps ",5" and fails as a bad quantity.
        if (cut < line.size() && isBlank(line[cut]) && !rest.empty() &&
            (rest.front() == ',' || rest.front() == ';')) {
            rest = trimBlanks(rest.substr(1));  // "A001 , 5": blanks around the separator
        }
        bool heading = first && !rest.empty() && !hasDigit(rest);
        // first is cleared at the first non-blank line, so a heading after leading blank lines is
        // still recognised but no later line can be one.
        first = false;
        // When the code names an item, heading becomes false and the line falls through to the
        // quantity check, which then refuses its digitless quantity.
        if (heading && isItem && !code.empty()) {
            // A line that names an item is data, refused or taken as any other.
            const Result<bool> known = isItem(std::string(code));
            if (!known) {
                read.error = services::itemReadFailedText(std::string(code), known.message());
                return read;
            }
            heading = !*known;
        }
        if (heading) continue;
        if (code.empty()) {
            read.error = lineError(number, "没有商品编码");
            return read;
        }
        if (rest.empty()) {
            read.error = lineError(number, "没有数量");
            return read;
        }
        // Decimal::parse runs only on text that passed isPlainNumber; a parse failure also counts
        // as a bad quantity.
        std::optional<Decimal> qty = isPlainNumber(rest) ? Decimal::parse(rest) : std::nullopt;
        if (!qty) {
            read.error = lineError(number, "的数量[" + std::string(rest) + "]不正确");
            return read;
        }
        read.lines.push_back({std::string(code), *qty, number});
    }
    return read;
}

CollectorRead readCollectorFile(const std::string& path, const KnownItem& isItem) {
    // The file is opened in binary so its bytes reach the decoder unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        CollectorRead read;
        read.error = "无法读取导入文件[" + path + "]！";
        return read;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return parseCollectorText(bytes, isItem);
}

long importCollectorFile(CollectorSheet& sheet, const std::string& path) {
    // The sheet's item check lets a first line that names an item be read as data.
    const KnownItem isItem = [&sheet](const std::string& code) { return sheet.isItem(code); };
    const CollectorRead read = readCollectorFile(path, isItem);
    if (!read.ok()) {
        sheet.tell(read.error, ui::Icon::Exclamation);
        return -1;
    }
    if (read.lines.empty()) {
        sheet.tell("导入文件[" + path + "]中没有数据！", ui::Icon::Exclamation);
        return 0;
    }
    dataview::ResultGrid* lines = sheet.lineGrid();
    // With no line grid the import returns -1 without a message.
    if (lines == nullptr) return -1;
    dataview::ResultGrid* buffer = sheet.importBuffer();
    if (buffer == nullptr) {
        sheet.tell(std::string("无法建立导入缓冲区") + kNothingImported, ui::Icon::StopSign);
        return -1;
    }

    // The buffer holds the file's lines; the sheet is handed them from there.
    buffer->reset();
    for (const CollectorLine& line : read.lines) {
        const long r = buffer->insertRow(0);
        buffer->setItem(r, "item_no", Value(line.code));
        buffer->setItem(r, "qty", Value(line.qty));
    }

    // The first line row the import produces: an empty last line is reused.
    long begin = lines->rowCount() + 1;
    // e.g. with 10 line rows whose 10th has an empty item_no, begin is 10 and the first handed
    // line fills that row.
    if (lines->rowCount() >= 1 &&
        services::str2str(lines->getItem(lines->rowCount(), "item_no")).empty()) {
        begin = lines->rowCount();
    }

    const long total = buffer->rowCount();
    long handed = 0;
    {
        // The indicator appears only from kCollectorProgressFrom lines on, and its destructor
        // stops it at the end of this block, before handingDone.
        ProgressShown progress(sheet.functions(), total >= kCollectorProgressFrom);
        // Handing stops if the sheet closes midway; handed then counts only the lines handed, and
        // the block is not reported.
        for (long r = 1; r <= total && sheet.isOpen(); ++r) {
            sheet.handLine(services::str2str(buffer->getItem(r, "item_no")),
                           buffer->getItemDecimal(r, "qty").value_or(Decimal()));
            ++handed;
            progress.step(r, total);
        }
    }
    sheet.handingDone();
    // The block ends at the grid's last row after handing, so it spans every row added since
    // begin.
    if (sheet.isOpen()) sheet.imported(begin, lines->rowCount());
    return handed;
}

}  // namespace host::app
