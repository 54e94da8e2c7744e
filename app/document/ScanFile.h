#pragma once

#include "RecordList.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrana {

// The saved scan: which library was scanned, when and how, and the records it produced.
// Its JSON form is the content of a scan document's "document.json".
struct ScanFile {
    struct Library {
        QString name;        // the folder's name without its extension, when it was chosen
        QString path;        // the folder's path when it was chosen
        QByteArray bookmark; // see Bookmark; opaque here
    };

    struct Scan {
        std::chrono::system_clock::time_point date; // stored with whole seconds only
        double duration = 0;                        // seconds
        QString source;                             // "photosDatabase" or "files"
    };

    static constexpr std::int64_t currentFormatVersion = 1;

    // A file that was read keeps its version, and is written back with it.
    std::int64_t formatVersion = currentFormatVersion;
    std::optional<Library> library;
    std::optional<Scan> scan;
    RecordList records; // shared by every copy of the file

    // Decodes the bytes of "document.json", parsing them in place (hence taken by value).
    // Throws DocumentError: dataCorrupted for anything the JSON does not hold as required,
    // fileReadUnknownStringEncoding for a file of a newer format.
    static ScanFile decode(std::string bytes);
    // The same for bytes followed by ScanFileParser::padding bytes of room, parsed where they
    // are, so that a file read into memory is parsed without being copied.
    static ScanFile decodeInPlace(std::span<char> bytes);
    // The exact bytes of "document.json": compact, keys sorted at every level. Throws
    // DocumentError (invalidValue) for a value that JSON cannot hold.
    std::string encoded() const;
    // The same bytes, handed to `out` in pieces of about a megabyte as they are written, so
    // that a large document is never held as text beside its records. A value that JSON cannot
    // hold throws once the pieces before it were handed on; so does whatever `out` throws.
    void encode(const std::function<void(std::string_view)>& out) const;

    Q_DECLARE_TR_FUNCTIONS(ScanFile)
};

// Texts compare by canonical equivalence, bookmarks byte for byte, records as RecordList does
// (so a NaN duration makes a file unequal to itself).
bool operator==(const ScanFile::Library& a, const ScanFile::Library& b);
bool operator==(const ScanFile::Scan& a, const ScanFile::Scan& b);
bool operator==(const ScanFile& a, const ScanFile& b);

} // namespace kestrana
