// Lets the reader scan strings and white space 16 bytes at a time (every x86-64 has SSE2).
// It must come before RapidJSON is first included; only inline code of this file changes.
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif

#include "document/ScanFileParser.h"

#include "JsonFields.h"
#include "document/DocumentError.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string_view>
#include <sys/mman.h>
#include <unicode/utf8.h>
#include <unistd.h>

namespace kestrana {

namespace {

// One reader event, kept so that it can be played into a tree later. A record's texts point
// into the text being parsed in place; the tree's into copies of their own.
struct Event {
    enum class Kind : std::uint8_t {
        null,
        boolean,
        integer,
        unsignedInteger,
        number,
        string,
        key,
        startObject,
        endObject,
        startArray,
        endArray,
    };
    Kind kind;
    rapidjson::SizeType count = 0; // text length, member count or element count
    union {
        const char* text;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double number;
        bool boolean;
    } value{};
};

// Plays events into a document: the generator that rapidjson's Document::Populate takes.
// A tree that outlives the events copies their texts.
struct Replay {
    const std::vector<Event>& events;
    bool copyTexts = false;

    bool operator()(rapidjson::Document& tree) const {
        using Kind = Event::Kind;
        for (const Event& e : events) {
            switch (e.kind) {
            case Kind::null:
                tree.Null();
                break;
            case Kind::boolean:
                tree.Bool(e.value.boolean);
                break;
            case Kind::integer:
                tree.Int64(e.value.integer);
                break;
            case Kind::unsignedInteger:
                tree.Uint64(e.value.unsignedInteger);
                break;
            case Kind::number:
                tree.Double(e.value.number);
                break;
            case Kind::string:
                tree.String(e.value.text, e.count, copyTexts);
                break;
            case Kind::key:
                tree.Key(e.value.text, e.count, copyTexts);
                break;
            case Kind::startObject:
                tree.StartObject();
                break;
            case Kind::endObject:
                tree.EndObject(e.count);
                break;
            case Kind::startArray:
                tree.StartArray();
                break;
            case Kind::endArray:
                tree.EndArray(e.count);
                break;
            }
        }
        return true;
    }
};

Event eventWith(Event::Kind kind, rapidjson::SizeType count = 0) {
    Event e{kind};
    e.count = count;
    return e;
}

Event textEvent(Event::Kind kind, const char* text, rapidjson::SizeType length) {
    Event e = eventWith(kind, length);
    e.value.text = text;
    return e;
}

// Numbers are converted by the library's own reader: RapidJSON's full-precision mode misreads
// some texts ("0e100", long runs of zeros) and its fast mode is not always exact.
Event numberEvent(std::string_view text) {
    const tarnvik::json::Number number = tarnvik::json::readNumber(text);
    switch (number.kind) {
    case tarnvik::json::Number::Kind::integer: {
        Event e = eventWith(Event::Kind::integer);
        e.value.integer = number.integer;
        return e;
    }
    case tarnvik::json::Number::Kind::unsignedInteger: {
        Event e = eventWith(Event::Kind::unsignedInteger);
        e.value.unsignedInteger = number.unsignedInteger;
        return e;
    }
    case tarnvik::json::Number::Kind::real:
        break;
    }
    Event e = eventWith(Event::Kind::number);
    e.value.number = number.real;
    return e;
}

// JSON text is UTF-8 as a whole, so checking it all at once, mostly eight ASCII bytes at a
// time, is the same check as the reader's string by string, and much faster.
bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t i = 0;
    while (i < length) {
        std::uint64_t word = 0;
        if (i + 8 <= length &&
            (std::memcpy(&word, bytes + i, 8), word & 0x8080808080808080u) == 0) {
            i += 8;
            continue;
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 scalar = 0;
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void failParse(const std::string& reason) {
    throw DocumentError(DocumentError::Code::dataCorrupted,
                        QString::fromStdString("The given data was not valid JSON: " + reason));
}

// Where the reader starts: after a UTF-8 byte-order mark, which other JSON readers of the
// platform accept too. A value that is not an object is refused at its first byte rather than
// read to its end, however long it is; text that is no value at all is left to the reader to
// name.
std::size_t valueStart(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    const std::size_t first = text.find_first_not_of(" \t\n\r", start);
    if (first != std::string_view::npos &&
        std::string_view("[\"-0123456789tfn").find(text[first]) != std::string_view::npos) {
        throw DocumentError(DocumentError::Code::dataCorrupted,
                            QStringLiteral("Expected a JSON object for the scan document."));
    }
    return start;
}

// The shortest text of a record that decodes: every text key must be there.
constexpr std::size_t shortestRecordBytes =
    sizeof(R"({"contentIdentifier":"","dateTimeOriginal":"","fileName":"","lens":"",)"
           R"("lensID":"","lensInfo":"","lensMake":"","lensModel":"","lensSpec":"","make":"",)"
           R"("mimeType":"","model":""},)") -
    1;

// Room for the records a text can hold: no more than it has opening braces, one for each
// record, and never more than records of the shortest form would fill. Near exact for the
// documents this program writes, so a large one reserves little more than its records take.
std::size_t recordRoom(std::string_view text) {
    std::size_t braces = 0;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data();
         (at = static_cast<const char*>(std::memchr(at, '{', std::size_t(end - at)))) != nullptr;
         ++at) {
        ++braces;
    }
    return std::min(braces, text.size() / shortestRecordBytes + 1);
}

// Hands the pages of the text that the reader has left behind back to the system, so that a
// large document is not held twice, as text and as records, by the time it is read.
class ConsumedText {
public:
    ConsumedText(const char* text, std::size_t size)
        : page_(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE))),
          released_(alignUp(reinterpret_cast<std::uintptr_t>(text))),
          text_(reinterpret_cast<std::uintptr_t>(text)), size_(size) {}

    void releaseBefore(std::size_t offset) {
        const std::uintptr_t end = (text_ + std::min(offset, size_)) & ~(page_ - 1);
        if (end >= released_ + releaseStep) {
            madvise(reinterpret_cast<void*>(released_), end - released_, MADV_DONTNEED);
            released_ = end;
        }
    }

private:
    static constexpr std::uintptr_t releaseStep = 1 << 20;
    std::uintptr_t alignUp(std::uintptr_t address) const {
        return (address + page_ - 1) & ~(page_ - 1);
    }

    std::uintptr_t page_;
    std::uintptr_t released_;
    std::uintptr_t text_;
    std::size_t size_;
};

// Far deeper than a scan document goes (a record sits at depth 3); a deeper text is refused
// before the reader's own stack grows with it.
constexpr int maxNesting = 64;

// Routes the reader's events: a record's into a tree of its own, decoded when it ends; all
// others into the tree of the document. Lives for one parse of one text.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
public:
    Handler(std::string_view text, rapidjson::InsituStringStream& stream)
        : stream_(stream), consumed_(text.data(), text.size()) {
        // Rarely passed, so the records are rarely moved.
        records_.reserve(recordRoom(text));
    }

    // Every event the reader sends is handled below; any other stops it rather than vanish.
    bool Default() { return false; }
    bool Null() { return value(eventWith(Event::Kind::null)); }
    bool Bool(bool b) {
        Event e = eventWith(Event::Kind::boolean);
        e.value.boolean = b;
        return value(e);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return value(numberEvent({text, length}));
    }
    // Parsing in place never asks for a copy: texts stay valid where they are.
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return value(textEvent(Event::Kind::string, text, length));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (skipping_ > 0) {
            return true;
        }
        if (inRecords_) {
            // Only a record's members are keyed inside the records.
            recordKey_ = tarnvik::MediaRecord::jsonKeyIndex({text, length});
            skipValue_ = recordKey_ == tarnvik::MediaRecord::jsonKeyCount;
            return true;
        }
        if (!isReadKey({text, length})) {
            skipValue_ = true;
            return true;
        }
        ++members_[depth_];
        return add(textEvent(Event::Kind::key, text, length), 0);
    }
    bool StartObject() { return open(Event::Kind::startObject, Event::Kind::endObject); }
    bool EndObject(rapidjson::SizeType members) {
        return close(eventWith(Event::Kind::endObject, members));
    }
    bool StartArray() { return open(Event::Kind::startArray, Event::Kind::endArray); }
    bool EndArray(rapidjson::SizeType elements) {
        return close(eventWith(Event::Kind::endArray, elements));
    }

    bool tooDeep() const { return nesting_ > maxNesting; }

    const std::vector<Event>& treeEvents() const { return tree_; }

    tarnvik::RecordBlock& records() { return records_; }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    // A scalar, unless it is the value of a member that is skipped.
    bool value(const Event& e) {
        if (skipping_ > 0 || std::exchange(skipValue_, false)) {
            return true;
        }
        return add(e, 0);
    }

    // Decoding reads what is inside the document, "library", "scan", "records" and each
    // record; any other object or array is kept empty (decoding only sees that it is not the
    // type it wants) and what it holds is skipped, as is the value of a member never read.
    bool open(Event::Kind start, Event::Kind end) {
        if (++nesting_ > maxNesting) {
            return false;
        }
        if (skipping_ > 0 || std::exchange(skipValue_, false)) {
            ++skipping_;
            return true;
        }
        const bool readsContents = inRecords_ ? depth_ == 2 && start == Event::Kind::startObject
                                              : depth_ == 0 || (depth_ == 1 && isSection(start));
        if (readsContents) {
            members_[depth_ + 1] = 0;
            if (!inRecords_) {
                section_ = lastKey_;
            }
        }
        add(eventWith(start), 1);
        if (!readsContents) {
            add(eventWith(end, 0), -1);
            skipping_ = 1;
        }
        return true;
    }

    bool close(Event e) {
        --nesting_;
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        // The reader counted the members that were skipped too.
        if (e.kind == Event::Kind::endObject) {
            e.count = members_[depth_];
        }
        return add(e, -1);
    }

    bool isSection(Event::Kind start) const {
        return start == Event::Kind::startArray ? lastKey_ == "records"
                                                : lastKey_ == "library" || lastKey_ == "scan";
    }

    // The keys ScanFile::decode reads, by the object they are in.
    bool isReadKey(std::string_view key) const {
        static constexpr std::string_view document[] = {"formatVersion", "library", "records",
                                                        "scan"};
        static constexpr std::string_view library[] = {"bookmark", "name", "path"};
        static constexpr std::string_view scan[] = {"date", "duration", "source"};
        const auto among = [key](const auto& keys) {
            return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
        };
        if (depth_ == 1) {
            return among(document);
        }
        return section_ == "library" ? among(library) : among(scan);
    }

    // Depth 1 is inside the top-level object, depth 2 inside its "records" array.
    bool add(Event e, int depthChange) {
        if (inRecords_) {
            addToRecords(e, depthChange);
            return true;
        }
        if (e.kind == Event::Kind::startArray && depth_ == 1 && recordsKeyPending_) {
            inRecords_ = true;
        }
        if (e.kind == Event::Kind::string || e.kind == Event::Kind::key) {
            // The text where it stands is given back as reading goes on; keep a copy.
            e.value.text = treeTexts_.emplace_back(e.value.text, e.count).c_str();
        }
        if (e.kind == Event::Kind::key) {
            lastKey_ = std::string_view(e.value.text, e.count);
        }
        recordsKeyPending_ = e.kind == Event::Kind::key && depth_ == 1 && lastKey_ == "records";
        tree_.push_back(e);
        depth_ += depthChange;
        return true;
    }

    // A record is decoded from the values of the members it reads, each made where the text
    // holds it: no tree is built for it.
    void addToRecords(const Event& e, int depthChange) {
        if (depth_ == 2 && depthChange < 0) {
            // The tree keeps "records" as an empty array: its elements were decoded here.
            inRecords_ = false;
            depth_ = 1;
            tree_.push_back(eventWith(Event::Kind::endArray, 0));
            return;
        }
        if (depth_ == 2) {
            startRecord(e);
        } else if (depth_ == 3 && depthChange >= 0) {
            takeValue(e);
        }
        depth_ += depthChange;
        if (depth_ == 2) {
            finishRecord();
        }
    }

    // An element of "records" begins: an object, or another value that is no record.
    void startRecord(const Event& e) {
        fields_ = {};
        notObject_.reset();
        if (e.kind != Event::Kind::startObject) {
            notObject_.emplace(valueOf(e));
        }
    }

    // The value of the last key; an object or array in it was left empty.
    void takeValue(const Event& e) {
        if (fields_[recordKey_] == nullptr) {
            values_[recordKey_] = valueOf(e);
            fields_[recordKey_] = &values_[recordKey_];
        }
    }

    static rapidjson::Value valueOf(const Event& e) {
        using Kind = Event::Kind;
        switch (e.kind) {
        case Kind::boolean:
            return rapidjson::Value(e.value.boolean);
        case Kind::integer:
            return rapidjson::Value(e.value.integer);
        case Kind::unsignedInteger:
            return rapidjson::Value(e.value.unsignedInteger);
        case Kind::number:
            return rapidjson::Value(e.value.number);
        case Kind::string:
            return rapidjson::Value(rapidjson::StringRef(e.value.text, e.count));
        case Kind::startObject:
            return rapidjson::Value(rapidjson::kObjectType);
        case Kind::startArray:
            return rapidjson::Value(rapidjson::kArrayType);
        default:
            return rapidjson::Value();
        }
    }

    void finishRecord() {
        const std::size_t index = recordCount_++;
        if (failure_) {
            return;
        }
        try {
            records_.add(notObject_ ? tarnvik::MediaRecord::fromJson(*notObject_)
                                    : tarnvik::MediaRecord::fromJson(fields_, records_));
        } catch (const tarnvik::DecodingError& error) {
            failure_ = "records[" + std::to_string(index) + "]: " + error.what();
        }
        // Everything up to here is copied into records or the tree's own texts.
        consumed_.releaseBefore(stream_.Tell());
    }

    rapidjson::InsituStringStream& stream_;
    ConsumedText consumed_;
    std::vector<Event> tree_;
    std::deque<std::string> treeTexts_;
    int depth_ = 0;
    bool recordsKeyPending_ = false;
    bool inRecords_ = false;
    // The last key kept outside the records (its text lives in treeTexts_), and the key of
    // the object at depth 2.
    std::string_view lastKey_;
    std::string_view section_;
    // Every open object and array, skipped or not; the depth of a skipped value inside it;
    // whether the next value belongs to a skipped member.
    int nesting_ = 0;
    int skipping_ = 0;
    bool skipValue_ = false;
    // The members kept in the open objects (the document, a section, a record), by depth.
    std::array<rapidjson::SizeType, 4> members_{};

    // The record being read: the values of its members by the index of their key, which
    // refer to the text; or the element that is no record.
    std::size_t recordKey_ = 0;
    std::array<rapidjson::Value, tarnvik::MediaRecord::jsonKeyCount> values_;
    tarnvik::MediaRecord::JsonMembers fields_{};
    std::optional<rapidjson::Value> notObject_;
    tarnvik::RecordBlock records_;
    std::size_t recordCount_ = 0;
    std::optional<std::string> failure_;
};

} // namespace

void ScanFileParser::parse(std::string& text) {
    const std::size_t size = text.size();
    text.append(padding, '\0');
    parse(std::span<char>(text.data(), size));
    text.resize(size);
}

void ScanFileParser::parse(std::span<char> bytes) {
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    const std::string_view text(bytes.data(), bytes.size());
    if (!isValidUtf8(text)) {
        failParse("the text is not valid UTF-8");
    }
    const std::size_t start = valueStart(text);
    const std::size_t size = text.size();
    std::fill_n(bytes.data() + size, padding, '\0');
    rapidjson::InsituStringStream stream(bytes.data() + start);
    Handler handler(text, stream);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, handler);
    const std::string at = " (at byte " + std::to_string(start + stream.Tell()) + ")";
    if (handler.tooDeep()) {
        failParse("arrays and objects nest more than " + std::to_string(maxNesting) + " deep" + at);
    }
    if (result.IsError()) {
        failParse(std::string(rapidjson::GetParseError_En(result.Code())) + " (at byte " +
                  std::to_string(start + result.Offset()) + ")");
    }
    // Parsing in place stops at the first NUL byte; one before the end is not JSON.
    if (start + stream.Tell() != size) {
        failParse("unexpected NUL byte" + at);
    }
    Replay replay{handler.treeEvents(), true};
    root_.Populate(replay);
    records_ = std::move(handler.records());
    recordFailure_ = handler.failure();
}

const rapidjson::Value& ScanFileParser::root() const {
    return root_;
}

tarnvik::RecordBlock ScanFileParser::takeRecords() {
    if (recordFailure_) {
        throw DocumentError(DocumentError::Code::dataCorrupted,
                            QString::fromStdString(*recordFailure_));
    }
    return std::move(records_);
}

} // namespace kestrana
