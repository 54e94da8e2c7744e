#pragma once

#include "MediaRecord.h"

#include <string>

// Builds test records field by field: Rec("image/jpeg", "Canon", "Canon R5").lens("RF").f35(24).
struct Rec {
    tarnvik::MediaRecord record;

    Rec(std::string mimeType, std::string make, std::string model) {
        record.mimeType = std::move(mimeType);
        record.make = std::move(make);
        record.model = std::move(model);
    }
    Rec& lens(std::string text) { return set(record.lensModel, std::move(text)); }
    Rec& lensID(std::string text) { return set(record.lensID, std::move(text)); }
    Rec& lensInfo(std::string text) { return set(record.lensInfo, std::move(text)); }
    Rec& date(std::string text) { return set(record.dateTimeOriginal, std::move(text)); }
    Rec& id(std::string text) { return set(record.contentIdentifier, std::move(text)); }
    Rec& focal(double value) { return set(record.focalLength, value); }
    Rec& f35(std::int64_t value) { return set(record.focalLength35, value); }
    operator tarnvik::MediaRecord() const { return record; }

private:
    template <typename Field, typename Value> Rec& set(Field& field, Value value) {
        field = std::move(value);
        return *this;
    }
};
