#pragma once

#include <QString>

namespace brisolde {

// Why a downloaded feed could not be read.
struct UpdateFeedError {
    enum class Kind {
        malformed,         // not a readable feed; `description` says why (never shown)
        unsupportedSchema, // a readable schema number other than the supported one
    };

    Kind kind = Kind::malformed;
    QString description;
    qint64 schema = 0; // the number read, for unsupportedSchema

    static UpdateFeedError malformed(QString description) {
        return {Kind::malformed, std::move(description), 0};
    }
    static UpdateFeedError unsupportedSchema(qint64 schema) {
        return {Kind::unsupportedSchema, {}, schema};
    }

    bool operator==(const UpdateFeedError&) const = default;
};

} // namespace brisolde
