#include "document/ScanFile.h"

#include "JsonFields.h"
#include "JsonWriter.h"
#include "TextRules.h"
#include "document/DocumentError.h"
#include "document/InternetDate.h"
#include "document/ScanFileParser.h"

#include <stdexcept>
#include <string_view>

namespace kestrana {

namespace {

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

using tarnvik::DecodingError;
namespace json = tarnvik::json;

QString requiredText(const rapidjson::Value& object, std::string_view key) {
    return QString::fromStdString(json::requiredString(object, key));
}

// An optional object member: absent or null gives none.
const rapidjson::Value* optionalObject(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd() || found->value.IsNull()) {
        return nullptr;
    }
    json::requireObject(found->value, std::string("\"") + key + "\"");
    return &found->value;
}

std::int64_t decodeVersion(const rapidjson::Value& root) {
    json::requireObject(root, "the scan document");
    const auto version = json::optionalInteger(root, "formatVersion");
    if (!version) {
        throw DecodingError("The key \"formatVersion\" is missing or null.");
    }
    return *version;
}

std::optional<ScanFile::Library> decodeLibrary(const rapidjson::Value& root) {
    const rapidjson::Value* object = optionalObject(root, "library");
    if (!object) {
        return std::nullopt;
    }
    const QByteArray text = QByteArray::fromStdString(json::requiredString(*object, "bookmark"));
    auto bookmark = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Standard Base64 comes in whole groups of four, padded with '='; Qt would also take
    // the padding left out.
    if (!bookmark || text.size() % 4 != 0) {
        throw DecodingError("The value of \"bookmark\" is not valid Base64.");
    }
    return ScanFile::Library{requiredText(*object, "name"), requiredText(*object, "path"),
                             std::move(*bookmark)};
}

std::optional<ScanFile::Scan> decodeScan(const rapidjson::Value& root) {
    const rapidjson::Value* object = optionalObject(root, "scan");
    if (!object) {
        return std::nullopt;
    }
    const auto date = InternetDate::parse(json::requiredString(*object, "date"));
    if (!date) {
        throw DecodingError("The value of \"date\" is not an ISO 8601 date with whole seconds.");
    }
    const auto duration = json::optionalDouble(*object, "duration");
    if (!duration) {
        throw DecodingError("The key \"duration\" is missing or null.");
    }
    return ScanFile::Scan{*date, *duration, requiredText(*object, "source")};
}

void requireRecordsArray(const rapidjson::Value& root) {
    const auto found = root.FindMember("records");
    if (found == root.MemberEnd() || !found->value.IsArray()) {
        throw DecodingError("The key \"records\" is missing or does not hold an array.");
    }
}

// Runs one step of decoding; its complaint becomes the reader's error, prefixed with where.
template <typename Step> auto decoding(std::string_view where, Step step) {
    try {
        return step();
    } catch (const DecodingError& error) {
        throw DocumentError(DocumentError::Code::dataCorrupted,
                            QString::fromStdString(std::string(where) + error.what()));
    }
}

void writeText(tarnvik::JsonWriter& writer, std::string_view key, const QString& text) {
    writer.key(key);
    writer.string(view(text.toUtf8()));
}

void writeLibrary(tarnvik::JsonWriter& writer, const ScanFile::Library& library) {
    writer.startObject();
    writer.key("bookmark");
    writer.string(view(library.bookmark.toBase64()));
    writeText(writer, "name", library.name);
    writeText(writer, "path", library.path);
    writer.endObject();
}

void writeScan(tarnvik::JsonWriter& writer, const ScanFile::Scan& scan) {
    writer.startObject();
    writer.key("date");
    writer.string(InternetDate::format(scan.date));
    writer.key("duration");
    writer.number(scan.duration);
    writeText(writer, "source", scan.source);
    writer.endObject();
}

// Text handed on at a time: enough that writing it costs few calls, small beside any document
// worth writing in pieces.
constexpr std::size_t pieceBytes = 1 << 20;

bool sameText(const QString& a, const QString& b) {
    return a == b || tarnvik::text::canonicallyEqual(view(a.toUtf8()), view(b.toUtf8()));
}

} // namespace

ScanFile ScanFile::decode(std::string bytes) {
    const std::size_t size = bytes.size();
    bytes.append(ScanFileParser::padding, '\0');
    return decodeInPlace(std::span<char>(bytes.data(), size));
}

ScanFile ScanFile::decodeInPlace(std::span<char> bytes) {
    ScanFileParser parser;
    parser.parse(bytes);
    const rapidjson::Value& root = parser.root();
    ScanFile file;
    file.formatVersion = decoding("", [&] { return decodeVersion(root); });
    if (file.formatVersion > currentFormatVersion) {
        throw DocumentError(DocumentError::Code::fileReadUnknownStringEncoding,
                            tr("This scan was saved by a newer version of Kestrana (format %1).")
                                .arg(file.formatVersion));
    }
    file.library = decoding("library: ", [&] { return decodeLibrary(root); });
    file.scan = decoding("scan: ", [&] { return decodeScan(root); });
    decoding("", [&] { requireRecordsArray(root); });
    file.records = parser.takeRecords();
    return file;
}

std::string ScanFile::encoded() const {
    std::string bytes;
    encode([&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

void ScanFile::encode(const std::function<void(std::string_view)>& out) const {
    tarnvik::JsonWriter writer;
    const auto handOn = [&] {
        out(writer.text());
        writer.clearText();
    };
    try {
        writer.startObject();
        writer.key("formatVersion");
        writer.integer(formatVersion);
        if (library) {
            writer.key("library");
            writeLibrary(writer, *library);
        }
        writer.key("records");
        writer.startArray();
        for (const tarnvik::MediaRecord& record : records) {
            record.writeJson(writer);
            if (writer.text().size() >= pieceBytes) {
                handOn();
            }
        }
        writer.endArray();
        if (scan) {
            writer.key("scan");
            writeScan(writer, *scan);
        }
        writer.endObject();
    } catch (const std::invalid_argument& error) {
        throw DocumentError(DocumentError::Code::invalidValue, QString::fromUtf8(error.what()));
    }
    handOn();
}

bool operator==(const ScanFile::Library& a, const ScanFile::Library& b) {
    return sameText(a.name, b.name) && sameText(a.path, b.path) && a.bookmark == b.bookmark;
}

bool operator==(const ScanFile::Scan& a, const ScanFile::Scan& b) {
    return a.date == b.date && a.duration == b.duration && sameText(a.source, b.source);
}

bool operator==(const ScanFile& a, const ScanFile& b) {
    return a.formatVersion == b.formatVersion && a.library == b.library && a.scan == b.scan &&
           a.records == b.records;
}

} // namespace kestrana
