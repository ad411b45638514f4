// Standard strings to Qt's. The colour core and the services hold their texts as UTF-8 in
// standard strings; every room hands them to Qt through this one function, so that the
// encoding is said in one place.
#pragma once

#include <QString>
#include <string_view>

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
