/*
 * Tests the reader of a Photos library's SQLite database. The tests build small databases through
 * the sqlite3 C API and read them with PhotosDatabase's readDatabase or readLibrary. They then
 * compare the records, exclusion counts, failure kinds and texts, and formatted dates with what
 * they expect. Library tests check that the library folder stays byte-for-byte unchanged while the
 * reader works on copies in a work folder. Stop and memory tests watch the read through its
 * progress callback, and a corpus test, skipped without fixtures, replays exported truth CSVs
 * against real libraries.
 */
#include "PhotosDatabase.h"

#include "CorpusSupport.h"
#include "TextRules.h"
#include "UniformTypes.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <stop_token>
#include <sys/resource.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <variant>

namespace fs = std::filesystem;
using namespace tarnvik;
using PhotosDatabase::Failure;

namespace {

// ---- Scratch folders and files --------------------------------------------------------------

class TempDir {
public:
    // mkdtemp replaces the XXXXXX in the buffer in place and returns it, so every TempDir gets a
    // fresh folder under the system temp directory.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kestrana-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // Owner permissions on the top folder are restored before removal, and errors land in
    // `ignored`, so destruction never throws even if the folder is already gone.
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads the whole file as raw bytes; a file that can't be opened yields an empty string.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes the bytes unchanged, NULs and high bytes included.
void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file below `folder` with its contents, to prove a read leaves the library untouched.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Folders map to an empty string, so a folder added or removed also changes the snapshot.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? fileBytes(entry.path()) : "";
    return files;
}

// Runs the action and returns the PhotosDatabase::Failure it throws; any other exception passes
// through. When nothing is thrown, the test is marked failed and a notALibrary failure reading
// "none thrown" comes back, so the caller's own checks can still run.
Failure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "expected a PhotosDatabase::Failure";
    return Failure(Failure::Kind::notALibrary, "none thrown");
}

// ---- Databases made by the tests ------------------------------------------------------------

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Column order matters because Database::add inserts by position. ZASSET.ZEXTENDEDATTRIBUTES holds
// the Z_PK of the asset's attributes row.
constexpr const char* photosSchema =
    "CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZFILENAME VARCHAR, ZKIND INTEGER,"
    " ZTRASHEDSTATE INTEGER, ZHIDDEN INTEGER, ZSAVEDASSETTYPE INTEGER, ZDATECREATED TIMESTAMP,"
    " ZUNIFORMTYPEIDENTIFIER VARCHAR, ZEXTENDEDATTRIBUTES INTEGER);"
    "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK INTEGER PRIMARY KEY, ZCAMERAMAKE VARCHAR,"
    " ZCAMERAMODEL VARCHAR, ZLENSMODEL VARCHAR, ZAPERTURE FLOAT, ZFOCALLENGTH FLOAT,"
    " ZFOCALLENGTHIN35MM FLOAT, ZTIMEZONEOFFSET INTEGER);";

// With no time zone offset, the record's date is the creation time itself.
struct Attributes {
    Value make = "Canon", model = "Canon EOS R5", lens = "RF24-70mm F2.8 L IS USM";
    Value aperture = 2.8, focalLength = 50.0, focalLength35 = 50.0, timeZoneOffset = nullptr;
};

// The default asset is a kept JPEG photo created at 0.0 with default attributes attached, which
// reads back as the "full row" case shows; tests change only the fields they probe.
struct Asset {
    Value fileName = "IMG_0001.JPG", kind = std::int64_t(0);
    Value trashed = std::int64_t(0), hidden = std::int64_t(0), savedType = std::int64_t(3);
    Value created = 0.0, typeIdentifier = "public.jpeg";
    std::optional<Attributes> attributes = Attributes{};
};

// Owns one sqlite3 connection for the object's lifetime. Problems are reported through gtest
// expectations, not exceptions, so a test goes on to its own checks.
class Database {
public:
    // Opening a missing file creates it. The script defaults to the Photos schema, and an empty
    // script leaves a database with no tables.
    explicit Database(const fs::path& file, const char* script = photosSchema) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &connection_), SQLITE_OK);
        execute(script);
    }
    ~Database() { sqlite3_close(connection_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // sqlite3_exec runs every statement in the string; SQLite's error message is shown on failure
    // and then freed, and freeing a null message does nothing.
    void execute(const char* sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(connection_, sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }

    // The attributes row goes in first so its rowid can be stored as the asset's link; an asset
    // without attributes gets a NULL link. NULL for Z_PK lets SQLite choose the next rowid.
    void add(const Asset& asset) {
        Value link = nullptr;
        if (const auto& a = asset.attributes) {
            insert("INSERT INTO ZEXTENDEDATTRIBUTES VALUES (NULL, ?, ?, ?, ?, ?, ?, ?)",
                   {a->make, a->model, a->lens, a->aperture, a->focalLength, a->focalLength35,
                    a->timeZoneOffset});
            link = std::int64_t(sqlite3_last_insert_rowid(connection_));
        }
        insert("INSERT INTO ZASSET VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)",
               {asset.fileName, asset.kind, asset.trashed, asset.hidden, asset.savedType,
                asset.created, asset.typeIdentifier, link});
    }

private:
    // ASSERT_EQ inside a void function returns early when the statement can't be prepared, leaving
    // nothing to finalize.
    void insert(const char* sql, const std::vector<Value>& values) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(connection_, sql, -1, &statement, nullptr), SQLITE_OK);
        // Parameters count from 1. A nullptr value binds nothing, and SQLite reads an unbound
        // parameter as NULL.
        for (int i = 0; i < int(values.size()); ++i) {
            const Value& v = values[std::size_t(i)];
            // Each alternative binds as its own SQLite type, so a test can store a number as text
            // or an integer where a float is usual. Text is bound with SQLITE_TRANSIENT, which has
            // SQLite copy it at once.
            if (auto n = std::get_if<std::int64_t>(&v))
                sqlite3_bind_int64(statement, i + 1, *n);
            else if (auto d = std::get_if<double>(&v))
                sqlite3_bind_double(statement, i + 1, *d);
            else if (auto s = std::get_if<std::string>(&v))
                sqlite3_bind_text(statement, i + 1, s->data(), int(s->size()), SQLITE_TRANSIENT);
        }
        // An INSERT must finish in one step; anything else is reported with SQLite's message.
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(connection_);
        sqlite3_finalize(statement);
    }

    sqlite3* connection_ = nullptr;
};

// One transaction around all inserts keeps thousands of rows quick to write. The connection closes
// when the function returns, before any reader opens the file, and the path comes back so a call
// can feed readDatabase directly.
fs::path makeDatabase(const fs::path& file, const std::vector<Asset>& assets) {
    Database database(file);
    database.execute("BEGIN");
    for (const auto& asset : assets)
        database.add(asset);
    database.execute("COMMIT");
    return file;
}

// ---- The date formatter's reference ---------------------------------------------------------

// ICU's formatter is what the platform's date formatter runs on; our arithmetic must agree.
std::string icuDate(double secondsSinceReferenceDate) {
    // The formatter is built once and reused. en_US_POSIX with GMT fixes the output to the pattern
    // whatever the machine's locale and zone.
    static const auto formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy:MM:dd HH:mm:ss"),
                                                         icu::Locale("en_US_POSIX"), status);
        f->setTimeZone(*icu::TimeZone::getGMT());
        return f;
    }();
    icu::UnicodeString text;
    // ICU takes milliseconds since 1970-01-01, so the seconds since 2001-01-01 are shifted by the
    // 978307200 seconds between those midnights and scaled. For 0.0 that is 978307200000 ms,
    // formatted as 2001:01:01 00:00:00.
    formatter->format((secondsSinceReferenceDate + 978307200.0) * 1000.0, text);
    std::string result;
    // toUTF8String appends to result and returns a reference to it, which the return copies.
    return text.toUTF8String(result);
}

// ---- Corpus ---------------------------------------------------------------------------------

std::vector<fs::path> corpusLibraries(const fs::path& corpus) {
    // Walks the corpus, and once a .photoslibrary folder is found, recursion into it stops. The
    // folder counts only if its database folder has a truth CSV, and sorting fixes the order the
    // libraries are checked in.
    std::vector<fs::path> libraries;
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::end(it); ++it) {
        if (it->is_directory() && it->path().extension() == ".photoslibrary") {
            it.disable_recursion_pending();
            if (fs::exists(it->path() / "database" / "Photos.truth.csv"))
                libraries.push_back(it->path());
        }
    }
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

// One CSV record as the sqlite3 shell writes it (fields quoted when they need it).
std::vector<std::string> csvFields(std::istream& in) {
    // Starts with one empty field, so an empty line yields one empty field. A lone quote inside
    // quotes ends the quoting, and commas and line breaks inside quotes stay as text. Outside
    // quotes, a carriage return is dropped and a line feed ends the record, as does end of input.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c; in.get(c);) {
        // A doubled quote, as in "a""b", gives a"b: the second quote is consumed with in.get(),
        // one quote is appended, and quoting continues.
        if (quoted && c == '"')
            quoted = in.peek() == '"' ? (in.get(), fields.back() += '"', true) : false;
        else if (quoted)
            fields.back() += c;
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            fields.emplace_back();
        else if (c == '\n')
            break;
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

// What the truth row's values become under the reader's rules.
struct Expected {
    // An empty record means the row is excluded, and excludedAs names the reason with the same key
    // the counts are kept under.
    std::optional<MediaRecord> record;
    std::string excludedAs;
};

// An empty field is how the export writes NULL and gives no number; any other text goes through
// the reader's parseDouble.
std::optional<double> truthNumber(const std::string& field) {
    return field.empty() ? std::nullopt : text::parseDouble(field);
}

// Applies the exclusions in the reader's order, so a row both trashed and hidden counts only as
// trashed. An exclusion needs exactly 1 (or 4 or 12 for the saved type); an empty field never
// matches, since an empty optional is never equal to a number.
Expected expectedFromTruth(const std::map<std::string, std::string>& row) {
    auto number = [&](const char* column) { return truthNumber(row.at(column)); };
    // Values of 0 or less become missing, and so does NaN, since every comparison with NaN is
    // false.
    auto positive = [&](const char* column) {
        auto value = number(column);
        return value && *value > 0 ? value : std::nullopt;
    };
    if (number("ZTRASHEDSTATE") == 1.0)
        return {std::nullopt, "trashed"};
    if (number("ZHIDDEN") == 1.0)
        return {std::nullopt, "hidden"};
    if (auto saved = number("ZSAVEDASSETTYPE"); saved == 4.0 || saved == 12.0)
        return {std::nullopt, "shared"};
    MediaRecord record;
    record.fileName = row.at("ZFILENAME");
    // The reader's own table of types; its fallback by kind for a type the table lacks.
    record.mimeType =
        std::string(UniformTypes::preferredMimeType(row.at("ZUNIFORMTYPEIDENTIFIER"))
                        .value_or(number("ZKIND") == 1.0 ? "video/quicktime" : "image/jpeg"));
    record.make = row.at("ZCAMERAMAKE");
    record.model = row.at("ZCAMERAMODEL");
    record.lensModel = row.at("ZLENSMODEL");
    record.fNumber = positive("ZAPERTURE");
    record.focalLength = positive("ZFOCALLENGTH");
    // llround rounds halves away from zero, so 25.5 gives 26.
    if (auto focal35 = positive("ZFOCALLENGTHIN35MM"))
        record.focalLength35 = std::llround(*focal35);
    // The offset is added in seconds before formatting. A missing offset counts as 0, and a
    // missing creation time leaves the date empty whatever the offset.
    if (auto created = number("ZDATECREATED"))
        record.dateTimeOriginal = icuDate(*created + number("ZTIMEZONEOFFSET").value_or(0));
    return {record, ""};
}

// Renders every field of a record on one line, so records compare as strings and a mismatch shows
// all fields. std::to_string gives doubles six decimals, as in f2.800000, and a missing number
// shows as -.
std::string describe(const MediaRecord& r) {
    auto number = [](auto value) { return value ? std::to_string(*value) : std::string("-"); };
    const auto t = [](std::string_view text) { return std::string(text); };
    // An expected record never sets the bracketed fields, so any value the reader puts there makes
    // a mismatch.
    return t(r.fileName) + " | " + t(r.mimeType) + " | " + t(r.make) + " | " + t(r.model) + " | " +
           t(r.lensModel) + " | f" + number(r.fNumber) + " | " + number(r.focalLength) + "mm | " +
           number(r.focalLength35) + "mm35 | " + t(r.dateTimeOriginal) + " | [" + t(r.lensMake) +
           t(r.lensID) + t(r.lens) + t(r.lensInfo) + t(r.lensSpec) + t(r.contentIdentifier) + "]";
}

// Each library's database folder is snapshotted before the read and compared after. The truth CSV
// is then replayed row by row against the records in order.
TEST(PhotosDatabaseCorpus, EveryLibraryMatchesItsTruthAndStaysUntouched) {
    const auto corpus = corpusDirectory();
    if (!corpus)
        GTEST_SKIP() << "no fixtures folder (set KESTRANA_CORPUS_DIR)";
    const auto libraries = corpusLibraries(*corpus);
    if (libraries.empty())
        GTEST_SKIP() << "no *.photoslibrary with database/Photos.truth.csv under " << *corpus;

    for (const auto& library : libraries) {
        SCOPED_TRACE(library.string());
        const auto before = snapshot(library / "database");
        TempDir work;
        // The reader copies the database into the temporary work folder, which is removed when
        // `work` goes out of scope at the end of the iteration.
        const auto result = PhotosDatabase::readLibrary(library, work.path() / "db");
        EXPECT_EQ(snapshot(library / "database"), before) << "the library was modified";

        std::ifstream truth(library / "database" / "Photos.truth.csv");
        const auto header = csvFields(truth);
        std::vector<std::string> mismatches;
        std::map<std::string, std::int64_t> excluded;
        std::size_t kept = 0, rows = 0;
        // peek() reaches EOF only after the last record's line feed, so a trailing newline ends
        // the loop without an extra empty row.
        while (truth.peek() != EOF) {
            const auto fields = csvFields(truth);
            // A record with a different field count, such as a line cut short, stops the whole
            // test at once.
            ASSERT_EQ(fields.size(), header.size());
            std::map<std::string, std::string> row;
            for (std::size_t i = 0; i < fields.size(); ++i)
                row[header[i]] = fields[i];
            ++rows;
            const auto expected = expectedFromTruth(row);
            // Excluded rows make no record, so `kept` advances only for kept rows; the reader must
            // emit records in the truth file's row order.
            if (!expected.record) {
                ++excluded[expected.excludedAs];
                continue;
            }
            const std::string want = describe(*expected.record);
            // When the reader returned fewer records, the missing ones show as (no record) instead
            // of reading past the vector.
            const std::string got = kept < result.records.size() ? describe(result.records[kept])
                                                                 : std::string("(no record)");
            if (want != got)
                mismatches.push_back("row " + std::to_string(rows) + "\n  want " + want +
                                     "\n  got  " + got);
            ++kept;
        }
        // Every mismatch of a library is reported, not only the first.
        for (const auto& mismatch : mismatches)
            ADD_FAILURE() << mismatch;
        EXPECT_EQ(result.records.size(), kept);
        // totalAssets counts every row, excluded ones included.
        EXPECT_EQ(result.totalAssets, std::int64_t(rows));
        EXPECT_EQ(result.excludedTrashed, excluded["trashed"]);
        EXPECT_EQ(result.excludedHidden, excluded["hidden"]);
        EXPECT_EQ(result.excludedShared, excluded["shared"]);
    }
}

// ---- Rows -----------------------------------------------------------------------------------

TEST(PhotosDatabaseRows, ExclusionsCountOnceInTheirOrderAndTheRestBecomeRecords) {
    TempDir dir;
    // Builds an asset that differs from the default only in its three exclusion columns.
    auto asset = [](Value trashed, Value hidden, Value savedType) {
        Asset a;
        a.trashed = trashed;
        a.hidden = hidden;
        a.savedType = savedType;
        return a;
    };
    const std::int64_t no = 0, yes = 1;
    const auto file = makeDatabase(dir.path() / "Photos.sqlite",
                                   {
                                       asset(yes, yes, std::int64_t(4)), // trashed only
                                       asset(no, yes, std::int64_t(4)),  // hidden only
                                       asset(no, no, std::int64_t(4)),   // shared
                                       asset(no, no, std::int64_t(12)),  // shared
                                       asset(std::int64_t(2), std::int64_t(2),
                                             std::int64_t(6)),           // kept: only 1 excludes
                                       asset(nullptr, nullptr, nullptr), // kept: NULL is 0
                                       asset(yes, no, std::int64_t(3)),  // trashed
                                   });
    // Seven assets give two trashed (the first and last), one hidden and two shared. Two are kept,
    // because 2 and NULL are not 1, and 6 is neither 4 nor 12.
    const auto result = PhotosDatabase::readDatabase(file);
    EXPECT_EQ(result.totalAssets, 7);
    EXPECT_EQ(result.excludedTrashed, 2);
    EXPECT_EQ(result.excludedHidden, 1);
    EXPECT_EQ(result.excludedShared, 2);
    EXPECT_EQ(result.records.size(), 2u);
}

// Each case has its name for the trace, the asset written, and the check run on the record made
// from it.
struct RowCase {
    const char* name;
    Asset asset;
    std::function<void(const MediaRecord&)> check;
};

// Applies `change` to the attributes of `asset`, which must have some. Passing a result of with()
// as `asset` stacks an asset change under an attributes change.
Asset withAttributes(std::function<void(Attributes&)> change, Asset asset = {}) {
    change(*asset.attributes);
    return asset;
}

// The default asset with one change applied.
Asset with(std::function<void(Asset&)> change) {
    Asset asset;
    change(asset);
    return asset;
}

TEST(PhotosDatabaseRows, ValuesFollowTheRecordRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // All cases go into one database in this order, and none is excluded, so record i belongs to
    // case i. In "before 1970", -978307200 - 0.25 is 1969-12-31 23:59:59.75 at GMT; the -18000
    // offset gives 18:59:59.75, shown as 18:59:59. In the integer case, 599529600 seconds is 6939
    // days after 2001, so 2020-01-01, and the text offset "7200" adds two hours.
    const std::vector<RowCase> cases = {
        {"full row",
         {},
         [](const MediaRecord& r) {
             EXPECT_EQ(describe(r), "IMG_0001.JPG | image/jpeg | Canon | Canon EOS R5 | "
                                    "RF24-70mm F2.8 L IS USM | f2.800000 | 50.000000mm | "
                                    "50mm35 | 2001:01:01 00:00:00 | []");
         }},
        {"no attributes row", with([](Asset& a) { a.attributes.reset(); }),
         [](const MediaRecord& r) {
             EXPECT_EQ(describe(r), "IMG_0001.JPG | image/jpeg |  |  |  | f- | -mm | -mm35 | "
                                    "2001:01:01 00:00:00 | []");
         }},
        {"NULL texts and numbers", with([](Asset& a) {
             // With neither kind nor type identifier, the type falls back to image/jpeg. With no
             // creation time, the date stays empty even though an offset is set.
             a.fileName = a.typeIdentifier = a.kind = a.created = nullptr;
             a.attributes = Attributes{nullptr, nullptr, nullptr,           nullptr,
                                       nullptr, nullptr, std::int64_t(3600)};
         }),
         [](const MediaRecord& r) {
             EXPECT_EQ(describe(r), " | image/jpeg |  |  |  | f- | -mm | -mm35 |  | []");
         }},
        {"offset added to the creation time",
         withAttributes([](Attributes& e) { e.timeZoneOffset = std::int64_t(3600); }),
         [](const MediaRecord& r) { EXPECT_EQ(r.dateTimeOriginal, "2001:01:01 01:00:00"); }},
        {"before 2001", with([](Asset& a) { a.created = -3600.0; }),
         [](const MediaRecord& r) { EXPECT_EQ(r.dateTimeOriginal, "2000:12:31 23:00:00"); }},
        {"before 1970, negative offset",
         withAttributes([](Attributes& e) { e.timeZoneOffset = std::int64_t(-18000); },
                        with([](Asset& a) { a.created = -978307200.0 - 0.25; })),
         [](const MediaRecord& r) { EXPECT_EQ(r.dateTimeOriginal, "1969:12:31 18:59:59"); }},
        {"integer creation time and text offset",
         withAttributes([](Attributes& e) { e.timeZoneOffset = "7200"; },
                        with([](Asset& a) { a.created = std::int64_t(599529600); })),
         [](const MediaRecord& r) { EXPECT_EQ(r.dateTimeOriginal, "2020:01:01 02:00:00"); }},
        {"numbers of 0 or less are missing", withAttributes([](Attributes& e) {
             e.aperture = -1.0;
             e.focalLength = 0.0;
             // The 35 mm focal length is stored as an integer here, so the rule is checked for
             // both storage types.
             e.focalLength35 = std::int64_t(0);
         }),
         [](const MediaRecord& r) {
             EXPECT_FALSE(r.fNumber || r.focalLength || r.focalLength35) << describe(r);
         }},
        {"35 mm focal length rounds halves away from zero",
         withAttributes([](Attributes& e) { e.focalLength35 = 25.5; }),
         [](const MediaRecord& r) { EXPECT_EQ(r.focalLength35, 26); }},
        {"35 mm focal length too large for an integer",
         withAttributes([](Attributes& e) { e.focalLength35 = 1e300; }),
         [](const MediaRecord& r) { EXPECT_FALSE(r.focalLength35); }},
        {"texts trimmed of spaces and tabs, line breaks kept", withAttributes([](Attributes& e) {
             // Spaces and tabs are trimmed at both ends, a line feed is kept, and an all-space
             // lens becomes empty.
             e.make = " \tNIKON CORPORATION \t";
             e.model = "NIKON Z 6\n";
             e.lens = "   ";
         }),
         [](const MediaRecord& r) {
             EXPECT_EQ(r.make, "NIKON CORPORATION");
             EXPECT_EQ(r.model, "NIKON Z 6\n");
             EXPECT_EQ(r.lensModel, "");
         }},
        {"ill-formed UTF-8 replaced, text ends at a NUL", withAttributes([](Attributes& e) {
             // The literal is split so the hex escape \xFF ends before "ca". The length 10 keeps
             // exactly the bytes written, ending in an incomplete sequence. The stray \xFF and the
             // cut-off tail each become one \xEF\xBF\xBD, while the well-formed \xC3\xAF stays.
             e.make = std::string("Le\xC3\xAF\xFF"
                                  "ca \xE2\x82",
                                  10);
             // The explicit length stores the NUL and the bytes after it, so the reader, not the
             // literal, has to stop at the NUL.
             e.model = std::string("M11\0junk", 8);
         }),
         [](const MediaRecord& r) {
             EXPECT_EQ(r.make, "Le\xC3\xAF\xEF\xBF\xBD"
                               "ca \xEF\xBF\xBD");
             EXPECT_EQ(r.model, "M11");
         }},
        {"video without a type identifier", with([](Asset& a) {
             // An empty identifier has no MIME type, so the fallback by kind gives video for kind
             // 1.
             a.kind = std::int64_t(1);
             a.typeIdentifier = "";
         }),
         [](const MediaRecord& r) { EXPECT_EQ(r.mimeType, "video/quicktime"); }},
        {"unknown type identifier", with([](Asset& a) { a.typeIdentifier = "com.example.x"; }),
         [](const MediaRecord& r) { EXPECT_EQ(r.mimeType, "image/jpeg"); }},
        {"the type identifier wins over the kind", with([](Asset& a) {
             a.kind = std::int64_t(1);
             // The identifier is trimmed and matched regardless of case, and a known one decides
             // the type even for a video kind.
             a.typeIdentifier = " PUBLIC.HEIC\t";
         }),
         [](const MediaRecord& r) { EXPECT_EQ(r.mimeType, "image/heic"); }},
        {"NaN numbers", withAttributes([&](Attributes& e) { e.aperture = e.focalLength = nan; }),
         [](const MediaRecord& r) { EXPECT_FALSE(r.fNumber || r.focalLength); }},
    };
    TempDir dir;
    std::vector<Asset> assets;
    for (const auto& c : cases)
        assets.push_back(c.asset);
    const auto result = PhotosDatabase::readDatabase(makeDatabase(dir.path() / "db", assets));
    // Stops before indexing records that aren't there.
    ASSERT_EQ(result.records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].check(result.records[i]);
    }
}

// Writes one asset per identifier and checks the records in the same order.
TEST(PhotosDatabaseRows, TypeIdentifiersPhotosWritesHaveTheirMimeTypes) {
    // "public.mpeg-4x" shows that a longer identifier sharing a prefix doesn't match. "aaa" and
    // "zzz" sort before the first and after the last entry, so lookups past both ends of the table
    // fall back to image/jpeg.
    const std::vector<std::pair<std::string, std::string>> types = {
        {"public.jpeg", "image/jpeg"},
        {"public.heic", "image/heic"},
        {"public.heif", "image/heif"},
        {"public.png", "image/png"},
        {"public.tiff", "image/tiff"},
        {"com.compuserve.gif", "image/gif"},
        {"org.webmproject.webp", "image/webp"},
        {"public.avif", "image/avif"},
        {"com.adobe.raw-image", "image/x-adobe-dng"},
        {"com.canon.cr2-raw-image", "image/x-canon-cr2"},
        {"com.canon.cr3-raw-image", "image/x-canon-cr3"},
        {"com.nikon.raw-image", "image/x-nikon-nef"},
        {"com.sony.arw-raw-image", "image/x-sony-arw"},
        {"com.fuji.raw-image", "image/x-fuji-raf"},
        {"com.olympus.raw-image", "image/x-olympus-orf"},
        {"com.panasonic.rw2-raw-image", "image/x-panasonic-rw2"},
        {"com.adobe.photoshop-image", "image/vnd.adobe.photoshop"}, // first of the table
        {"com.apple.quicktime-movie", "video/quicktime"},
        {"public.mpeg-4", "video/mp4"},
        {"public.avi", "video/avi"},
        {"public.3gpp", "video/3gpp"},
        {"Public.Mpeg-4", "video/mp4"}, // identifiers ignore case
        {"public.mpeg-4x", "image/jpeg"},
        {"aaa", "image/jpeg"},
        {"public.tiff", "image/tiff"}, // last of the table
        {"zzz", "image/jpeg"},
    };
    TempDir dir;
    std::vector<Asset> assets;
    for (const auto& type : types)
        assets.push_back(with([&](Asset& a) { a.typeIdentifier = type.first; }));
    const auto result = PhotosDatabase::readDatabase(makeDatabase(dir.path() / "db", assets));
    ASSERT_EQ(result.records.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(result.records[i].mimeType, types[i].second) << types[i].first;
}

// formatDate must print the same text as ICU for fixed edge instants and for random ones. These
// include fractions of a second, both infinities, and magnitudes up to 1e300.
TEST(PhotosDatabaseDates, AgreeWithTheDateFormatterFarIntoThePastAndFuture) {
    std::vector<double> instants = {0,
                                    -0.5,
                                    0.999,
                                    -3600,
                                    559856399.008,
                                    123456789012345.0,
                                    -978307200,
                                    -978307200.5, // 1970
                                    -13197600000,
                                    -13197600001, // the Gregorian reform
                                    -13198464000,
                                    -63113904000.5, // Julian dates, 0001-01-01
                                    -63177062400,
                                    -1e12,
                                    1e12,
                                    1e15,
                                    -1e15,
                                    1e300,
                                    -1e300,
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
    // A fixed seed draws the same instants on every run; each scale adds 4000 of them spread
    // evenly over its range.
    std::mt19937_64 random(2001);
    for (double scale : {1e3, 1e6, 1e9, 1e11, 1e13, 1e16}) {
        std::uniform_real_distribution<double> within(-scale, scale);
        for (int i = 0; i < 4000; ++i)
            instants.push_back(within(random));
    }
    int mismatches = 0;
    for (double instant : instants) {
        // All mismatches are counted, but only the first 20 are printed, with 17 significant
        // digits so the instant can be reproduced.
        if (PhotosDatabase::formatDate(instant) != icuDate(instant) && ++mismatches <= 20)
            ADD_FAILURE() << std::setprecision(17) << instant << ": "
                          << PhotosDatabase::formatDate(instant) << " vs " << icuDate(instant);
    }
    EXPECT_EQ(mismatches, 0);
    // NaN has no date and formats as empty.
    EXPECT_EQ(PhotosDatabase::formatDate(std::numeric_limits<double>::quiet_NaN()), "");
}

// ---- Failures -------------------------------------------------------------------------------

struct SchemaCase {
    const char* name;
    const char* script;
    const char* description;
};

// Each case builds a database from its script alone and expects a schema failure with exactly this
// text, which what() also returns.
TEST(PhotosDatabaseFailures, LayoutProblemsAreNamed) {
    // Missing columns are listed in the reader's required order, not the table's, and ZASSET is
    // checked before ZEXTENDEDATTRIBUTES. Column names must match in case.
    const std::vector<SchemaCase> cases = {
        {"empty database", "", "Unexpected database layout (table ZASSET missing)"},
        {"no ZASSET",
         "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK, ZCAMERAMAKE, ZCAMERAMODEL, ZLENSMODEL,"
         " ZAPERTURE, ZFOCALLENGTH, ZFOCALLENGTHIN35MM, ZTIMEZONEOFFSET)",
         "Unexpected database layout (table ZASSET missing)"},
        {"no ZEXTENDEDATTRIBUTES",
         "CREATE TABLE ZASSET (Z_PK, ZFILENAME, ZKIND, ZTRASHEDSTATE, ZHIDDEN, ZSAVEDASSETTYPE,"
         " ZDATECREATED, ZUNIFORMTYPEIDENTIFIER, ZEXTENDEDATTRIBUTES)",
         "Unexpected database layout (table ZEXTENDEDATTRIBUTES missing)"},
        {"missing columns in the required order",
         "CREATE TABLE ZASSET (Z_PK, ZFILENAME, ZKIND, ZTRASHEDSTATE, ZHIDDEN, ZSAVEDASSETTYPE,"
         " ZDATECREATED, ZUNIFORMTYPEIDENTIFIER, ZEXTENDEDATTRIBUTES);"
         "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK, ZFOCALLENGTHIN35MM, ZFOCALLENGTH,"
         " ZLENSMODEL, ZCAMERAMODEL, ZCAMERAMAKE)",
         "Unexpected database layout (ZEXTENDEDATTRIBUTES lacks ZAPERTURE, ZTIMEZONEOFFSET)"},
        {"ZASSET checked first",
         "CREATE TABLE ZASSET (Z_PK, ZFILENAME);"
         "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK)",
         "Unexpected database layout (ZASSET lacks ZKIND, ZTRASHEDSTATE, ZHIDDEN, "
         "ZSAVEDASSETTYPE, ZDATECREATED, ZUNIFORMTYPEIDENTIFIER, ZEXTENDEDATTRIBUTES)"},
        {"names differing in case are not the columns",
         "CREATE TABLE ZASSET (z_pk, ZFILENAME, ZKIND, ZTRASHEDSTATE, ZHIDDEN, ZSAVEDASSETTYPE,"
         " ZDATECREATED, ZUNIFORMTYPEIDENTIFIER, ZEXTENDEDATTRIBUTES)",
         "Unexpected database layout (ZASSET lacks Z_PK)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The creating connection stays open while the reader opens the same file.
        Database created(dir.path() / "db", c.script);
        const auto failure = failureOf([&] { PhotosDatabase::readDatabase(dir.path() / "db"); });
        EXPECT_EQ(failure.kind(), Failure::Kind::schema);
        EXPECT_EQ(failure.description(), c.description);
        EXPECT_STREQ(failure.what(), c.description);
    }
}

TEST(PhotosDatabaseFailures, BadFilesFailWithSQLitesMessage) {
    TempDir dir;
    const auto notSQLite = dir.path() / "notes.txt";
    // Four thousand 'x' bytes are not a database, yet the read fails only when inspecting ZASSET,
    // not when opening.
    writeFile(notSQLite, std::string(4096, 'x'));
    auto failure = failureOf([&] { PhotosDatabase::readDatabase(notSQLite); });
    EXPECT_EQ(failure.description(), "Unexpected database layout (cannot inspect ZASSET)");

    // A path whose folder doesn't exist fails at opening, with SQLite's message appended.
    failure = failureOf([&] { PhotosDatabase::readDatabase(dir.path() / "none" / "db"); });
    EXPECT_EQ(failure.kind(), Failure::Kind::open);
    EXPECT_EQ(failure.description(), "Could not open the database: unable to open database file");

    // Cut short, the schema no longer reads; with a damaged page, the query fails midway.
    Asset asset;
    // Two thousand 300-character names give a database of many pages, so damage in the middle
    // spares the schema at the start of the file.
    asset.fileName = std::string(300, 'n');
    const auto bytes = fileBytes(makeDatabase(dir.path() / "whole", std::vector(2000, asset)));
    writeFile(dir.path() / "truncated", std::string_view(bytes).substr(0, bytes.size() / 2));
    failure = failureOf([&] { PhotosDatabase::readDatabase(dir.path() / "truncated"); });
    EXPECT_EQ(failure.description(), "Unexpected database layout (cannot inspect ZASSET)");
    std::string damaged = bytes;
    // Overwrites 8192 bytes from the middle with 0xFF, spoiling pages the query reaches after the
    // schema has been read.
    damaged.replace(damaged.size() / 2, 8192, 8192, '\xFF');
    writeFile(dir.path() / "damaged", damaged);
    failure = failureOf([&] { PhotosDatabase::readDatabase(dir.path() / "damaged"); });
    EXPECT_EQ(failure.description(), "Database query failed: database disk image is malformed");
}

// ---- Libraries ------------------------------------------------------------------------------

TEST(PhotosDatabaseLibrary, FolderWithoutDatabaseIsNotALibraryAndNothingIsCreated) {
    TempDir dir;
    // The folder has a database folder but no Photos.sqlite, which is not enough to be a library.
    fs::create_directories(dir.path() / "Pictures" / "database");
    EXPECT_FALSE(PhotosDatabase::isLibrary(dir.path() / "Pictures"));
    const auto work = dir.path() / "work";
    const auto failure =
        failureOf([&] { PhotosDatabase::readLibrary(dir.path() / "Pictures", work); });
    EXPECT_EQ(failure.kind(), Failure::Kind::notALibrary);
    EXPECT_EQ(failure.description(), "Not a Photos library");
    // Failing before the copy leaves the work folder uncreated.
    EXPECT_FALSE(fs::exists(work));
    // databaseURL joins database/Photos.sqlite onto the library path.
    EXPECT_EQ(PhotosDatabase::databaseURL("/L.photoslibrary"),
              fs::path("/L.photoslibrary/database/Photos.sqlite"));
}

// A library whose last change is still in the write-ahead log, as while Photos has it open.
struct LiveLibrary {
    // Write-ahead logging with automatic checkpoints off keeps the second asset only in
    // Photos.sqlite-wal, while the truncating checkpoint first moves the first asset into the main
    // file. The writer stays open as a member, so the log stays in place while the test runs.
    explicit LiveLibrary(const fs::path& library) : folder(library / "database") {
        fs::create_directories(folder);
        writer = std::make_unique<Database>(folder / "Photos.sqlite");
        writer->execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        writer->add(with([](Asset& a) { a.fileName = "checkpointed.jpg"; }));
        writer->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        writer->add(with([](Asset& a) { a.fileName = "in-the-log.jpg"; }));
    }
    // A copy of the library's main file and the companions named by their suffixes.
    void copyTo(const fs::path& library, const std::vector<std::string>& suffixes) {
        fs::create_directories(library / "database");
        for (const auto& suffix : suffixes) {
            const auto copy = library / "database" / ("Photos.sqlite" + suffix);
            // fs::copy_file fails if the target exists, so each library name can be used once.
            fs::copy_file(folder / ("Photos.sqlite" + suffix), copy);
            // The copies are made read-only, so a read that tried to write into the library would
            // fail.
            fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read);
        }
    }

    fs::path folder;
    std::unique_ptr<Database> writer;
};

// The file names of the records, in their order.
std::vector<std::string> fileNames(const PhotosDatabase::Result& result) {
    std::vector<std::string> names;
    for (const auto& record : result.records)
        names.emplace_back(record.fileName);
    return names;
}

TEST(PhotosDatabaseLibrary, ReadsTheWriteAheadLogWithOrWithoutItsCompanions) {
    TempDir dir;
    LiveLibrary live(dir.path() / "Live.photoslibrary");
    // A non-empty log proves the second asset hasn't reached the main file.
    EXPECT_GT(fs::file_size(live.folder / "Photos.sqlite-wal"), 0u);
    live.copyTo(dir.path() / "Full.photoslibrary", {"", "-wal", "-shm"});
    live.copyTo(dir.path() / "NoShm.photoslibrary", {"", "-wal"});
    live.copyTo(dir.path() / "NoWal.photoslibrary", {"", "-shm"});
    live.copyTo(dir.path() / "MainOnly.photoslibrary", {""});

    const std::vector<std::string> both = {"checkpointed.jpg", "in-the-log.jpg"};
    const std::vector<std::string> checkpointed = {"checkpointed.jpg"};
    // The live library, with its writer still open, yields both assets.
    EXPECT_EQ(fileNames(PhotosDatabase::readLibrary(dir.path() / "Live.photoslibrary",
                                                    dir.path() / "work-live")),
              both);
    // Without the log, only the checkpointed asset is seen; without the shared-memory file, the
    // log is still read.
    for (auto [name, expected] : {std::pair{"Full", both},
                                  {"NoShm", both},
                                  {"NoWal", checkpointed},
                                  {"MainOnly", checkpointed}}) {
        SCOPED_TRACE(name);
        const auto library = dir.path() / (std::string(name) + ".photoslibrary");
        const auto before = snapshot(library);
        const auto work = dir.path() / name / "work";
        EXPECT_EQ(fileNames(PhotosDatabase::readLibrary(library, work)), expected);
        EXPECT_EQ(snapshot(library), before) << "the library was modified";
        // The copies are private to the user.
        EXPECT_EQ(fs::status(work).permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(work / "Photos.sqlite").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The work folder holds a folder where the -shm file goes, a main file that isn't a database, and
// a log of 0xFF bytes, and the read must replace them all. The second read does the same over the
// first one's leftovers.
TEST(PhotosDatabaseLibrary, LeftoversOfAnEarlierReadAreReplaced) {
    TempDir dir;
    const auto library = dir.path() / "L.photoslibrary";
    fs::create_directories(library / "database");
    makeDatabase(library / "database" / "Photos.sqlite", {Asset{}});
    const auto work = dir.path() / "work";
    fs::create_directories(work / "Photos.sqlite-shm");
    writeFile(work / "Photos.sqlite", "stale");
    writeFile(work / "Photos.sqlite-wal", std::string(4096, '\xFF'));

    EXPECT_EQ(fileNames(PhotosDatabase::readLibrary(library, work)),
              std::vector<std::string>{"IMG_0001.JPG"});
    EXPECT_EQ(fileNames(PhotosDatabase::readLibrary(library, work)),
              std::vector<std::string>{"IMG_0001.JPG"});
}

TEST(PhotosDatabaseLibrary, AWorkFolderThatCannotBeMadeIsACopyFailure) {
    TempDir dir;
    const auto library = dir.path() / "L.photoslibrary";
    fs::create_directories(library / "database");
    makeDatabase(library / "database" / "Photos.sqlite", {});
    // A regular file as parent makes the work folder impossible to create.
    writeFile(dir.path() / "file", "");
    const auto failure =
        failureOf([&] { PhotosDatabase::readLibrary(library, dir.path() / "file" / "work"); });
    EXPECT_EQ(failure.kind(), Failure::Kind::copy);
    // rfind from position 0 checks that the description begins with the prefix.
    EXPECT_EQ(failure.description().rfind("Could not copy the database: ", 0), 0u)
        << failure.description();
}

// A copy that fails names the file it failed on: the library's when reading it, the work
// folder's when writing it (here the work folder's file system takes no file past 1 KiB).
TEST(PhotosDatabaseLibrary, ACopyFailureNamesThePathThatFailed) {
    TempDir dir;
    const auto library = dir.path() / "L.photoslibrary";
    fs::create_directories(library / "database");
    makeDatabase(library / "database" / "Photos.sqlite", {Asset{}});
    const auto work = dir.path() / "work";
    // Builds the expected text from the error's generic message and the path that failed.
    const auto copyFailureOf = [&](const fs::path& failed, int error) {
        return "Could not copy the database: " + std::generic_category().message(error) + " (" +
               failed.string() + ")";
    };

    // The file size limit and the SIGXFSZ handler are saved and restored right after the read.
    // With the signal ignored, a write past 1024 bytes fails with EFBIG instead of ending the
    // process.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto tooLarge = failureOf([&] { PhotosDatabase::readLibrary(library, work); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(tooLarge.description(), copyFailureOf(work / "Photos.sqlite", EFBIG));

    // A folder in place of the -wal file makes reading on the library's side fail with EISDIR.
    fs::create_directory(library / "database" / "Photos.sqlite-wal");
    const auto notAFile = failureOf([&] { PhotosDatabase::readLibrary(library, work); });
    EXPECT_EQ(notAFile.description(),
              copyFailureOf(library / "database" / "Photos.sqlite-wal", EISDIR));
}

// ---- Stopping -------------------------------------------------------------------------------

// A library whose database takes several pieces to copy and whose assets never end, all in
// the trash so that a read that goes on keeps nothing: its read ends only when stopped.
fs::path makeEndlessLibrary(const fs::path& library) {
    fs::create_directories(library / "database");
    // The view's recursion has no LIMIT or end condition. The padding table's blob of 20,000,000
    // bytes gives the file its size.
    Database(library / "database" / "Photos.sqlite",
             "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK INTEGER PRIMARY KEY, ZCAMERAMAKE,"
             " ZCAMERAMODEL, ZLENSMODEL, ZAPERTURE, ZFOCALLENGTH, ZFOCALLENGTHIN35MM,"
             " ZTIMEZONEOFFSET);"
             "CREATE VIEW ZASSET AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
             " SELECT i AS Z_PK, 'IMG.JPG' AS ZFILENAME, 0 AS ZKIND, 1 AS ZTRASHEDSTATE,"
             " 0 AS ZHIDDEN, 0 AS ZSAVEDASSETTYPE, 0.0 AS ZDATECREATED,"
             " 'public.jpeg' AS ZUNIFORMTYPEIDENTIFIER, NULL AS ZEXTENDEDATTRIBUTES FROM n;"
             "CREATE TABLE padding (bytes BLOB);"
             "INSERT INTO padding VALUES (zeroblob(20000000));");
    return library;
}

// A stop heard in the middle of the copy or of the query ends the read at the next check,
// with nothing in part and no failure; one requested before the read makes nothing at all.
TEST(PhotosDatabaseStop, AStoppedReadEndsAtItsNextCheckWithNothing) {
    using PhotosDatabase::Stage;
    // stopAt names the stage whose first check requests the stop.
    const struct {
        const char* name;
        std::optional<Stage> stopAt; // none: before the read starts
    } cases[] = {
        {"before", std::nullopt}, {"copying", Stage::copying}, {"querying", Stage::querying}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto library = makeEndlessLibrary(dir.path() / "Endless.photoslibrary");
        const auto work = dir.path() / "work";
        std::stop_source stop;
        if (!c.stopAt)
            stop.request_stop();
        std::map<Stage, int> before, after; // the checks on either side of the stop request
        // Every check is counted on the side of the stop it happens on, and the stop is requested
        // at the first check of the chosen stage. With stopAt empty, no stage ever matches.
        const auto progress = [&](Stage stage) {
            ++(stop.stop_requested() ? after : before)[stage];
            if (stage == c.stopAt)
                stop.request_stop();
        };

        const auto result = PhotosDatabase::readLibrary(library, work, stop.get_token(), progress);
        // A stopped read returns an empty result rather than throwing.
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.totalAssets, 0);
        EXPECT_EQ(after[Stage::copying], 0) << "the copy went on";
        // A statement still to run hears the stop at its first check.
        EXPECT_LE(after[Stage::querying], 1) << "the query went on";
        const auto source = fs::file_size(library / "database" / "Photos.sqlite");
        if (!c.stopAt) {
            // A stop requested beforehand keeps even the work folder from being made.
            EXPECT_FALSE(fs::exists(work));
        } else if (*c.stopAt == Stage::copying) {
            // The stop came at the first copy check, so the copy holds fewer bytes than the
            // source.
            EXPECT_EQ(before[Stage::copying], 1);
            EXPECT_LT(fs::file_size(work / "Photos.sqlite"), source);
        } else {
            // Stopping at the query leaves a complete copy, and only one query check ran before
            // the stop.
            EXPECT_EQ(fs::file_size(work / "Photos.sqlite"), source);
            EXPECT_EQ(before[Stage::querying], 1);
        }
    }
}

// ---- Memory ---------------------------------------------------------------------------------

// A page read through a memory map stays in the reader's resident memory for as long as the
// map lives, which for a large library came to most of a gigabyte: while the query runs, no
// part of the copy is mapped.
TEST(PhotosDatabaseMemory, TheQueryReadsTheCopyWithoutMappingIt) {
    TempDir dir;
    const auto library = dir.path() / "Large.photoslibrary";
    fs::create_directories(library / "database");
    // Two thousand default assets.
    makeDatabase(library / "database" / "Photos.sqlite", std::vector<Asset>(2000));
    const auto copy = dir.path() / "work" / "Photos.sqlite";
    int checks = 0;
    std::set<std::string> mapped;
    // At every query check, the process's memory maps are read from Linux's /proc file, and any
    // line ending in the copy's path is kept.
    const auto progress = [&](PhotosDatabase::Stage stage) {
        if (stage != PhotosDatabase::Stage::querying)
            return;
        ++checks;
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            if (line.ends_with(" " + copy.string()))
                mapped.insert(line);
        }
    };
    // A default stop token never asks to stop.
    const auto result = PhotosDatabase::readLibrary(library, copy.parent_path(), {}, progress);
    EXPECT_EQ(result.records.size(), 2000u);
    // Without any check, an empty set would prove nothing.
    EXPECT_GT(checks, 0) << "the query never reached a check";
    EXPECT_EQ(mapped, std::set<std::string>{});
}

} // namespace
