#pragma once

#include "RecordBlock.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// Reads the media records of a Photos library from its own SQLite database
// ("database/Photos.sqlite" inside the package) instead of from each picture and movie file.
// The library's database is never opened in place: Photos may be using it, so we copy it
// with its write-ahead log and read the private copy read-only.
namespace tarnvik::PhotosDatabase {

struct Result {
    RecordBlock records;          // in the order of the query's rows
    std::int64_t totalAssets = 0; // every row, kept or not
    std::int64_t excludedTrashed = 0;
    std::int64_t excludedHidden = 0;
    std::int64_t excludedShared = 0;
};

// Why a database could not be read; description() is the text the application shows.
class Failure : public std::exception {
public:
    enum class Kind { copy, open, schema, query, notALibrary };

    explicit Failure(Kind kind, std::string detail = {});

    Kind kind() const { return kind_; }
    // The payload: the system's or SQLite's message, or what is wrong with the layout.
    const std::string& detail() const { return detail_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Kind kind_;
    std::string detail_;
    std::string description_;
};

struct TableColumns {
    std::string_view table;
    std::span<const std::string_view> columns;
};

inline constexpr std::array<std::string_view, 9> assetColumns{"Z_PK",
                                                              "ZFILENAME",
                                                              "ZKIND",
                                                              "ZTRASHEDSTATE",
                                                              "ZHIDDEN",
                                                              "ZSAVEDASSETTYPE",
                                                              "ZDATECREATED",
                                                              "ZUNIFORMTYPEIDENTIFIER",
                                                              "ZEXTENDEDATTRIBUTES"};
inline constexpr std::array<std::string_view, 8> extendedAttributesColumns{
    "Z_PK",      "ZCAMERAMAKE",  "ZCAMERAMODEL",       "ZLENSMODEL",
    "ZAPERTURE", "ZFOCALLENGTH", "ZFOCALLENGTHIN35MM", "ZTIMEZONEOFFSET"};

// The columns the query reads, checked in this order before it runs, each table's by this
// statement with the table's name for its parameter.
inline constexpr const char* columnsQuery = "SELECT name FROM pragma_table_info(?1)";
inline constexpr std::array<TableColumns, 2> requiredColumns{{
    {"ZASSET", assetColumns},
    {"ZEXTENDEDATTRIBUTES", extendedAttributesColumns},
}};

// The number of assets, counted before the rows are read.
inline constexpr const char* countQuery = "SELECT count(*) FROM ZASSET";

// Every asset in one pass; the exclusions are made per row so that each can be counted.
inline constexpr const char* query =
    "SELECT a.ZFILENAME, a.ZKIND, a.ZTRASHEDSTATE, a.ZHIDDEN, a.ZSAVEDASSETTYPE, a.ZDATECREATED,\n"
    "       a.ZUNIFORMTYPEIDENTIFIER, e.ZCAMERAMAKE, e.ZCAMERAMODEL, e.ZLENSMODEL, e.ZAPERTURE,\n"
    "       e.ZFOCALLENGTH, e.ZFOCALLENGTHIN35MM, e.ZTIMEZONEOFFSET\n"
    "FROM ZASSET a LEFT JOIN ZEXTENDEDATTRIBUTES e ON a.ZEXTENDEDATTRIBUTES = e.Z_PK";

// ZSAVEDASSETTYPE values of assets shared with the user rather than in the library.
inline constexpr std::array<std::int64_t, 2> sharedAssetTypes{4, 12};

// "database/Photos.sqlite" inside the library folder.
std::filesystem::path databaseURL(const std::filesystem::path& library);

// True when an item exists at databaseURL(folder).
bool isLibrary(const std::filesystem::path& folder);

// Where a read of a library stands as it moves on: a piece of the copy made, or a few
// thousand more steps of SQLite's work on the copy.
enum class Stage { copying, querying };
// Told on the reading thread at each point where the read listens for a stop. Must not throw.
using Progress = std::function<void(Stage)>;

// Copies the library's database and its "-wal" and "-shm" files into `workDirectory`
// (created when missing, copies of an earlier read replaced) and reads the copy. The work
// folder is left for the caller to remove. Throws Failure. Once `stop` is requested, the copy
// ends after the piece it is making and the queries at their next check: a read stopped
// before its end gives an empty result and no failure, whatever the stop cut short.
Result readLibrary(const std::filesystem::path& library, const std::filesystem::path& workDirectory,
                   std::stop_token stop = {}, const Progress& progress = {});

// Opens the database file itself read-only and reads it. Throws Failure.
Result readDatabase(const std::filesystem::path& databaseFile);

// Throws Failure (schema) unless both tables have every required column.
void checkSchema(sqlite3* connection);

// An instant given in seconds after 2001-01-01 00:00:00 GMT, written "yyyy:MM:dd HH:mm:ss"
// in GMT the way the platform's date formatter writes it (Julian calendar before the
// Gregorian reform of 1582, years of the era); empty for NaN.
std::string formatDate(double secondsSinceReferenceDate);

} // namespace tarnvik::PhotosDatabase
