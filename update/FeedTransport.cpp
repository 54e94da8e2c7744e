#include "FeedTransport.h"

namespace brisolde {

std::optional<QByteArray> FeedResponse::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace brisolde
