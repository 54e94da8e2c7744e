#include "document/ScanFileParser.h"

#include "document/DocumentError.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string_view>

namespace kestrana {

namespace {

// One reader event, kept so that it can be played into a tree later. Texts point into the
// text being parsed in place, which outlives the events.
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
struct Replay {
    const std::vector<Event>& events;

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
                tree.String(e.value.text, e.count, false);
                break;
            case Kind::key:
                tree.Key(e.value.text, e.count, false);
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

// A number as the text holds it: an integer when it is written as one and fits 64 bits, else
// the nearest double. Converted here rather than by rapidjson, whose full-precision mode
// misreads some texts ("0e100", long runs of zeros) and whose fast mode is not always exact.
std::optional<Event> numberEvent(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
        Event e = eventWith(Event::Kind::integer);
        if (std::from_chars(first, last, e.value.integer).ec == std::errc()) {
            return e;
        }
        e = eventWith(Event::Kind::unsignedInteger);
        if (std::from_chars(first, last, e.value.unsignedInteger).ec == std::errc()) {
            return e;
        }
    }
    Event e = eventWith(Event::Kind::number);
    if (std::from_chars(first, last, e.value.number).ec != std::errc()) {
        return std::nullopt; // beyond the range of a double
    }
    return e;
}

[[noreturn]] void failParse(const std::string& reason) {
    throw DocumentError(DocumentError::Code::dataCorrupted,
                        QString::fromStdString("The given data was not valid JSON: " + reason));
}

// Records are gathered in chunks so that no reallocation ever holds two copies of them.
constexpr std::size_t chunkSize = 1024;

} // namespace

class ScanFileParser::Handler
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ScanFileParser::Handler> {
public:
    // Every event the reader sends is handled below; any other stops it rather than vanish.
    bool Default() { return false; }
    bool Null() { return add(eventWith(Event::Kind::null), 0); }
    bool Bool(bool b) {
        Event e = eventWith(Event::Kind::boolean);
        e.value.boolean = b;
        return add(e, 0);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const std::optional<Event> number = numberEvent({text, length});
        if (!number) {
            outOfRange_ = true; // stops the reader
            return false;
        }
        return add(*number, 0);
    }
    bool stoppedOnANumber() const { return outOfRange_; }
    // Parsing in place never asks for a copy: texts stay valid where they are.
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return add(textEvent(Event::Kind::string, text, length), 0);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        return add(textEvent(Event::Kind::key, text, length), 0);
    }
    bool StartObject() { return add(eventWith(Event::Kind::startObject), 1); }
    bool EndObject(rapidjson::SizeType members) {
        return add(eventWith(Event::Kind::endObject, members), -1);
    }
    bool StartArray() { return add(eventWith(Event::Kind::startArray), 1); }
    bool EndArray(rapidjson::SizeType elements) {
        return add(eventWith(Event::Kind::endArray, elements), -1);
    }

    const std::vector<Event>& treeEvents() const { return tree_; }

    std::vector<tarnvik::MediaRecord> takeRecords() {
        if (failure_) {
            throw DocumentError(DocumentError::Code::dataCorrupted,
                                QString::fromStdString(*failure_));
        }
        std::size_t total = 0;
        for (const auto& chunk : chunks_) {
            total += chunk.size();
        }
        std::vector<tarnvik::MediaRecord> records;
        records.reserve(total);
        for (auto& chunk : chunks_) {
            records.insert(records.end(), std::make_move_iterator(chunk.begin()),
                           std::make_move_iterator(chunk.end()));
            std::vector<tarnvik::MediaRecord>().swap(chunk);
        }
        chunks_.clear();
        return records;
    }

private:
    // Depth 1 is inside the top-level object, depth 2 inside its "records" array.
    bool add(const Event& e, int depthChange) {
        if (inRecords_) {
            addToRecords(e, depthChange);
            return true;
        }
        if (e.kind == Event::Kind::startArray && depth_ == 1 && recordsKeyPending_) {
            inRecords_ = true;
        }
        recordsKeyPending_ = e.kind == Event::Kind::key && depth_ == 1 &&
                             std::string_view(e.value.text, e.count) == "records";
        tree_.push_back(e);
        depth_ += depthChange;
        return true;
    }

    void addToRecords(const Event& e, int depthChange) {
        if (depth_ == 2 && depthChange < 0) {
            // The tree keeps "records" as an empty array: its elements were decoded here.
            inRecords_ = false;
            depth_ = 1;
            tree_.push_back(eventWith(Event::Kind::endArray, 0));
            return;
        }
        if (depth_ == 2) {
            record_.clear();
        }
        record_.push_back(e);
        depth_ += depthChange;
        if (depth_ == 2) {
            finishRecord();
        }
    }

    void finishRecord() {
        const std::size_t index = recordCount_++;
        if (failure_) {
            return;
        }
        pool_.Clear();
        Replay replay{record_};
        recordTree_.Populate(replay);
        try {
            if (chunks_.empty() || chunks_.back().size() == chunkSize) {
                chunks_.emplace_back().reserve(chunkSize);
            }
            chunks_.back().push_back(tarnvik::MediaRecord::fromJson(recordTree_));
        } catch (const tarnvik::DecodingError& error) {
            failure_ = "records[" + std::to_string(index) + "]: " + error.what();
        }
    }

    std::vector<Event> tree_;
    std::vector<Event> record_;
    int depth_ = 0;
    bool recordsKeyPending_ = false;
    bool inRecords_ = false;
    bool outOfRange_ = false;

    // One record's tree at a time, in a pool that is emptied before each.
    alignas(std::max_align_t) char poolBuffer_[16384];
    rapidjson::MemoryPoolAllocator<> pool_{poolBuffer_, sizeof poolBuffer_};
    rapidjson::Document recordTree_{&pool_};
    std::vector<std::vector<tarnvik::MediaRecord>> chunks_;
    std::size_t recordCount_ = 0;
    std::optional<std::string> failure_;
};

ScanFileParser::ScanFileParser() : handler_(std::make_unique<Handler>()) {}

ScanFileParser::~ScanFileParser() = default;

void ScanFileParser::parse(std::string& text) {
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::InsituStringStream stream(text.data());
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, *handler_);
    if (result.IsError() && handler_->stoppedOnANumber()) {
        failParse("number out of range (at byte " + std::to_string(result.Offset()) + ")");
    }
    if (result.IsError()) {
        failParse(std::string(rapidjson::GetParseError_En(result.Code())) + " (at byte " +
                  std::to_string(result.Offset()) + ")");
    }
    // Parsing in place stops at the first NUL byte; one before the end is not JSON.
    if (stream.Tell() != text.size()) {
        failParse("unexpected NUL byte (at byte " + std::to_string(stream.Tell()) + ")");
    }
    Replay replay{handler_->treeEvents()};
    root_.Populate(replay);
}

const rapidjson::Value& ScanFileParser::root() const {
    return root_;
}

std::vector<tarnvik::MediaRecord> ScanFileParser::takeRecords() {
    return handler_->takeRecords();
}

} // namespace kestrana
