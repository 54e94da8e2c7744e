#include "DecimalText.h"

#include <algorithm>

namespace brisolde {

std::optional<qint64> decimalInteger(QStringView text) {
    QStringView digits = text;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        digits = digits.mid(1);
    }
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toString().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace brisolde
