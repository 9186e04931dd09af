#pragma once
// Conversions between the core's UTF-8 strings and Qt's text, shared by the window's code.

#include <QString>

#include <string_view>

namespace sonavel::ui {

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace sonavel::ui
