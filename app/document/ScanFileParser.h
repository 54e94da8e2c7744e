#pragma once

#include "RecordBlock.h"

#include <cstddef>
#include <optional>
#include <rapidjson/document.h>
#include <span>
#include <string>
#include <vector>

namespace kestrana {

// One pass over a scan document's JSON that never holds the whole tree: every element of the
// top-level "records" array is decoded into a MediaRecord as soon as it ends, and the members
// that decoding reads become a small tree in which "records" stays an empty array; members it
// never reads are skipped without being kept. The pages of text that the records came from
// are given back as reading goes on, so a large document ends up held about once, as records,
// rather than as text, tree and records.
class ScanFileParser {
public:
    // Parsing in place appends this many NUL bytes to the text, as the reader scans it in
    // aligned blocks of 16 bytes; a text with that much spare capacity is not copied.
    static constexpr std::size_t padding = 16;

    // Parses `text` in place, which leaves it unusable (it is also partly given back to the
    // system). A UTF-8 byte-order mark in front is passed over. Throws DocumentError
    // (dataCorrupted) when the text is not one well-formed UTF-8 JSON object, at its first
    // byte when it is another kind of value, and as soon as it nests deeper than 64 levels.
    void parse(std::string& text);
    // The same for the bytes of `text`, which are followed by `padding` bytes of room that
    // the parse may write to.
    void parse(std::span<char> text);

    // The document without the elements of its top-level "records" array.
    const rapidjson::Value& root() const;

    // The records in file order. Throws DocumentError (dataCorrupted) with the first
    // element that failed to decode; later elements were not decoded.
    tarnvik::RecordBlock takeRecords();

private:
    // Copies of its texts live in the document's own allocator.
    rapidjson::Document root_;
    tarnvik::RecordBlock records_;
    std::optional<std::string> recordFailure_;
};

} // namespace kestrana
