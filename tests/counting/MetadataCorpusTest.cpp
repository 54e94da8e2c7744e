// Reads every file of the real-world sample collection and compares each record with the
// ground truth that exiftool wrote into catalog.csv, after our own clean-up rules.

#include "ContentType.h"
#include "CorpusSupport.h"
#include "MetadataReader.h"
#include "TextRules.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace tarnvik;

namespace {

using Row = std::map<std::string, std::string>;

// One CSV record; quoted fields may hold commas, doubled quotes and line breaks.
bool readCsvRecord(std::istream& in, std::vector<std::string>& fields) {
    fields.assign(1, "");
    bool quoted = false;
    bool any = false;
    for (char c; in.get(c);) {
        any = true;
        if (quoted) {
            if (c == '"' && in.peek() == '"') {
                fields.back() += in.get();
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            return true;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return any;
}

std::vector<Row> readCatalog(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> header;
    std::vector<std::string> fields;
    std::vector<Row> rows;
    if (!readCsvRecord(in, header)) {
        return rows;
    }
    while (readCsvRecord(in, fields)) {
        Row row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) {
            row[header[i]] = fields[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// exiftool's numbers are the file's own; "undef" stands for a rational 0/0.
std::optional<double> number(const std::string& text) {
    return text == "undef" ? std::nullopt : text::parseDouble(text);
}

std::string cleaned(const std::string& text) {
    const std::string_view trimmed = text::trimmed(text);
    return trimmed == "N/A" || trimmed == "-" ? std::string() : std::string(trimmed);
}

std::string lensSpec(const std::string& numbers) {
    std::vector<PropertyValue> elements;
    std::istringstream in(numbers);
    for (std::string word; in >> word;) {
        const auto value = number(word);
        elements.push_back(value ? PropertyValue::ofNumber(*value) : PropertyValue::ofOther());
    }
    return numbers.empty() ? std::string()
                           : MetadataReader::lensSpecText(PropertyValue::ofList(elements));
}

// The type identifier that the reader's own tables give to the file type exiftool reports.
// exiftool names most types after their usual extension; `otherNames` holds the exceptions.
std::string typeOfFileType(const std::string& fileType, const std::string& make) {
    // Panasonic and Leica raws share one format, which the reader tells apart by maker.
    if (fileType == "RAW" || fileType == "RW2" || fileType == "RWL") {
        return std::string(ContentType::tiffType({ContentType::Format::rw2, make}));
    }
    static const std::map<std::string, std::string> otherNames{
        {"Extended WEBP", "webp"}, {"JXL Codestream", "jxl"}, {"BTF", "tif"}};
    const auto other = otherNames.find(fileType);
    const auto type =
        ContentType::forExtension(other == otherNames.end() ? fileType : other->second);
    return type ? std::string(type->identifier) : std::string();
}

struct Comparison {
    std::string file;
    std::vector<std::string> mismatches;

    void text(const char* field, std::string_view got, std::string_view expected) {
        if (got != expected) {
            mismatches.push_back(file + ": " + field + ": got \"" + std::string(got) +
                                 "\", expected \"" + std::string(expected) + "\"");
        }
    }
    template <typename T>
    void value(const char* field, const std::optional<T>& got,
               const std::optional<double>& expected) {
        const bool same = got.has_value() == expected.has_value() &&
                          (!got || std::abs(double(*got) - *expected) <=
                                       1e-6 * std::max(1.0, std::abs(*expected)));
        if (!same) {
            text(field, got ? formatDecimal(double(*got)) : "(absent)",
                 expected ? formatDecimal(*expected) : "(absent)");
        }
    }
};

std::optional<double> rounded(const std::string& text) {
    const auto value = number(text);
    return value ? std::optional<double>(std::round(*value)) : std::nullopt;
}

// Dates of movies: exiftool rewrites "2019-07-24T11:25:40+0300" as "2019:07:24 11:25:40+03:00";
// the reader keeps the movie's own text, so only the digits must agree.
std::string digits(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            result += c;
        }
    }
    return result;
}

void compareImage(const MediaRecord& record, Row& row, Comparison& check) {
    const std::string type = typeOfFileType(row["FileType"], row["Make"]);
    if (type.empty()) {
        check.text("FileType", row["FileType"], "a type the reader's tables know");
    } else {
        check.text("mimeType", record.mimeType, ContentType::mimeTypeOrIdentifier(type));
    }
    check.text("make", record.make, cleaned(row["Make"]));
    check.text("model", record.model, cleaned(row["Model"]));
    check.text("lensMake", record.lensMake, cleaned(row["LensMake"]));
    check.text("lensModel", record.lensModel, cleaned(row["LensModel"]));
    const std::string auxLens = cleaned(row["XmpAuxLens"]);
    check.text("lensID", record.lensID, auxLens == record.lensModel ? "" : auxLens);
    check.text("lens", record.lens, "");
    check.text("lensInfo", record.lensInfo, lensSpec(row["XmpAuxLensInfo"]));
    check.text("lensSpec", record.lensSpec, lensSpec(row["ExifLensInfo"]));
    check.value("focalLength", record.focalLength, number(row["FocalLength"]));
    check.value("focalLength35", record.focalLength35, rounded(row["FocalLengthIn35mmFormat"]));
    check.value("fNumber", record.fNumber, number(row["FNumber"]));
    check.text("dateTimeOriginal", record.dateTimeOriginal, cleaned(row["DateTimeOriginal"]));
    check.text("contentIdentifier", record.contentIdentifier,
               cleaned(row["AppleContentIdentifier"]));
}

void compareMovie(const MediaRecord& record, Row& row, Comparison& check) {
    check.text("make", record.make, row["QTMake"]);
    check.text("model", record.model, row["QTModel"]);
    check.text("contentIdentifier", record.contentIdentifier, row["QTContentIdentifier"]);
    check.text("dateTimeOriginal", digits(record.dateTimeOriginal), digits(row["QTCreationDate"]));
    check.text("lensModel", record.lensModel, row["TrackLensModel"]);
    check.value("focalLength35", record.focalLength35, number(row["TrackFocal35mm"]));
    for (const tarnvik::RecordText* text :
         {&record.lensMake, &record.lensID, &record.lens, &record.lensInfo, &record.lensSpec}) {
        check.text("lens texts", *text, "");
    }
    check.value("focalLength", record.focalLength, std::nullopt);
    check.value("fNumber", record.fNumber, std::nullopt);
}

bool hasImageMetadata(Row& row) {
    for (const char* column : {"Make", "Model", "LensModel", "XmpAuxLens", "FocalLength",
                               "DateTimeOriginal", "AppleContentIdentifier"}) {
        if (!row[column].empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(MetadataCorpus, RecordsAgreeWithTheGroundTruth) {
    const std::filesystem::path corpus = corpusDirectory().value_or(std::filesystem::path());
    if (corpus.empty() || !std::filesystem::exists(corpus / "catalog.csv")) {
        GTEST_SKIP() << "the sample collection is not here (set KESTRANA_CORPUS_DIR)";
    }
    std::vector<std::string> mismatches;
    std::size_t read = 0;
    for (Row& row : readCatalog(corpus / "catalog.csv")) {
        const std::filesystem::path file = corpus / row["path"];
        Comparison check{row["path"], {}};
        const MetadataReader::Kind kind = MetadataReader::kind(file);
        const std::optional<MediaRecord> record = MetadataReader::read(file);
        if (kind == MetadataReader::Kind::other) {
            check.text("kind", record ? "a record" : "none", "none");
        } else if (!record) {
            check.text("record", "none", hasImageMetadata(row) ? "a record" : "none");
        } else {
            ++read;
            check.text("fileName", record->fileName, file.filename().string());
            if (kind == MetadataReader::Kind::movie) {
                compareMovie(*record, row, check);
            } else {
                compareImage(*record, row, check);
            }
        }
        mismatches.insert(mismatches.end(), check.mismatches.begin(), check.mismatches.end());
    }
    EXPECT_GT(read, 0u);
    std::string list;
    for (const std::string& mismatch : mismatches) {
        list += mismatch + "\n";
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches:\n" << list;
}
