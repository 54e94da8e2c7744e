#pragma once

#include <string>
#include <vector>

namespace tarnvik {

// One metadata value as a picture's container holds it: a text, a number, a list of values,
// or something else (bytes, an unusable rational). The metadata reader cleans these up.
struct PropertyValue {
    enum class Type { missing, text, number, list, other };

    Type type = Type::missing;
    std::string text;
    double number = 0;
    std::vector<PropertyValue> list;

    static PropertyValue ofText(std::string text) {
        PropertyValue value;
        value.type = Type::text;
        value.text = std::move(text);
        return value;
    }
    static PropertyValue ofNumber(double number) {
        PropertyValue value;
        value.type = Type::number;
        value.number = number;
        return value;
    }
    static PropertyValue ofList(std::vector<PropertyValue> list) {
        PropertyValue value;
        value.type = Type::list;
        value.list = std::move(list);
        return value;
    }
    static PropertyValue ofOther() {
        PropertyValue value;
        value.type = Type::other;
        return value;
    }
    bool isMissing() const { return type == Type::missing; }
};

// The properties of the first picture in a file that the counting needs: its detected type
// and the few entries of its TIFF, Exif, auxiliary Exif (XMP "aux:") and Apple maker-note
// dictionaries.
struct ImageProperties {
    // The uniform type identifier detected from the content ("public.jpeg"…).
    std::string typeIdentifier;

    struct Tiff {
        PropertyValue make;
        PropertyValue model;
    } tiff;

    struct Exif {
        PropertyValue lensMake;
        PropertyValue lensModel;
        PropertyValue lensSpecification;
        PropertyValue focalLength;
        PropertyValue focalLenIn35mmFilm;
        PropertyValue fNumber;
        PropertyValue dateTimeOriginal;
    } exif;

    struct ExifAux {
        PropertyValue lensModel; // XMP aux:Lens
        PropertyValue lensInfo;  // XMP aux:LensInfo
    } exifAux;

    struct MakerApple {
        PropertyValue contentIdentifier; // entry 17
    } makerApple;
};

} // namespace tarnvik
