#pragma once

#include <QString>
#include <optional>

namespace brisolde {

// The whole text read as a decimal integer: an optional '+' or '-' followed by at least one
// ASCII digit and nothing else, within the signed 64-bit range.
std::optional<qint64> decimalInteger(QStringView text);

} // namespace brisolde
