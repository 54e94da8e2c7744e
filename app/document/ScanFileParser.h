#pragma once

#include "MediaRecord.h"

#include <memory>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <vector>

namespace kestrana {

// One pass over a scan document's JSON that never holds the whole tree: every element of the
// top-level "records" array is decoded into a MediaRecord as soon as it ends, and everything
// else becomes a small tree in which "records" stays an empty array. A document of 100,000
// records is thus held about once as text and once as records, not a third time as a tree.
class ScanFileParser {
public:
    ScanFileParser();
    ~ScanFileParser();
    ScanFileParser(const ScanFileParser&) = delete;
    ScanFileParser& operator=(const ScanFileParser&) = delete;

    // Parses `text` in place: root() points into it, so it must outlive that use. Throws
    // DocumentError (dataCorrupted) when the text is not one well-formed UTF-8 JSON value.
    void parse(std::string& text);

    // The document without the elements of its top-level "records" array.
    const rapidjson::Value& root() const;

    // The records in file order. Throws DocumentError (dataCorrupted) with the first
    // element that failed to decode; later elements were not decoded.
    std::vector<tarnvik::MediaRecord> takeRecords();

private:
    class Handler;
    std::unique_ptr<Handler> handler_;
    rapidjson::Document root_;
};

} // namespace kestrana
