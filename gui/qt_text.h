#pragma once
// Conversions between the runtime's UTF-8 strings and Qt's strings.

#include <QString>
#include <string>
#include <string_view>

namespace gui {

inline QString toQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string fromQ(const QString& text) {
    return text.toStdString();
}

}  // namespace gui
