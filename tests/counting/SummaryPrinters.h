#pragma once

#include "Aggregation.h"

#include <ostream>

// Readable failure messages for the summary types.
namespace tarnvik {

inline void PrintTo(const LensSummary& lens, std::ostream* out) {
    *out << "{id \"" << lens.id << "\", name \"" << lens.name << "\", " << lens.photos << "p "
         << lens.videos << "v, raw {";
    for (const auto& [text, count] : lens.rawStrings) {
        *out << "\"" << text << "\": " << count << ", ";
    }
    *out << "}, \"" << lens.firstDate << "\" to \"" << lens.lastDate << "\", families {";
    for (const auto& [family, count] : lens.familyCounts) {
        *out << rawValue(family) << ": " << count << ", ";
    }
    *out << "}}";
}

inline void PrintTo(const CameraSummary& camera, std::ostream* out) {
    *out << "{\"" << camera.name << "\" (" << camera.make << "):";
    for (const auto& lens : camera.lenses) {
        *out << "\n    ";
        PrintTo(lens, out);
    }
    *out << "}";
}

inline void PrintTo(const YearCell& cell, std::ostream* out) {
    *out << "{" << (cell.year ? std::to_string(*cell.year) : "-") << ", \"" << cell.camera << "\" ("
         << cell.make << "), \"" << cell.lensID << "\" \"" << cell.lensName << "\", "
         << rawValue(cell.family) << ", " << cell.photos << "p " << cell.videos << "v}";
}

inline void PrintTo(const Aggregation& aggregation, std::ostream* out) {
    *out << "{scanned " << aggregation.scanned << ", no camera " << aggregation.noCameraPhotos
         << "p " << aggregation.noCameraVideos << "v, clips " << aggregation.livePhotoClips;
    for (const auto& camera : aggregation.cameras) {
        *out << "\n  ";
        PrintTo(camera, out);
    }
    for (const auto& cell : aggregation.years) {
        *out << "\n  ";
        PrintTo(cell, out);
    }
    *out << "}";
}

} // namespace tarnvik
