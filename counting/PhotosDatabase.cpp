#include "PhotosDatabase.h"

#include "TextRules.h"
#include "UniformTypes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unicode/utf8.h>
#include <unistd.h>
#include <utility>

namespace tarnvik::PhotosDatabase {
namespace fs = std::filesystem;

namespace {

std::string describe(Failure::Kind kind, const std::string& detail) {
    switch (kind) {
    case Failure::Kind::copy:
        return "Could not copy the database: " + detail;
    case Failure::Kind::open:
        return "Could not open the database: " + detail;
    case Failure::Kind::schema:
        return "Unexpected database layout (" + detail + ")";
    case Failure::Kind::query:
        return "Database query failed: " + detail;
    case Failure::Kind::notALibrary:
        break;
    }
    return "Not a Photos library";
}

// ---- Copying -------------------------------------------------------------------------------

Failure copyFailure(const std::error_code& error, const fs::path& item) {
    return Failure(Failure::Kind::copy, error.message() + " (" + item.string() + ")");
}

Failure copyFailure(int error, const fs::path& item) {
    return copyFailure(std::error_code(error, std::generic_category()), item);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// What a read listens to as it goes: its stop request, and whom to tell it moved on.
struct Watch {
    std::stop_token stop;
    const Progress& progress;

    // Tells that the read reached `stage` again; true when it is to stop there.
    bool stopsAt(Stage stage) const {
        if (progress)
            progress(stage);
        return stop.stop_requested();
    }
};

// How much of the database is copied between two looks at the stop request: a quit waits
// for no more than this.
constexpr std::size_t kCopyPiece = 4u << 20;

// How many of SQLite's steps run between two looks at the stop request.
constexpr int kStepsPerCheck = 10000;

// The rest of the file by read and write, where the kernel cannot copy it for us.
void copyByReading(int from, int to, const fs::path& source, const fs::path& copy,
                   const Watch& watch) {
    std::vector<char> buffer(1u << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw copyFailure(errno, source);
        if (got == 0)
            return;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer.data() + written, std::size_t(got - written));
            if (put < 0 && errno != EINTR)
                throw copyFailure(errno, copy);
            written += std::max<ssize_t>(put, 0);
        }
        if (watch.stopsAt(Stage::copying))
            return;
    }
}

void makeWorkDirectory(const fs::path& folder) {
    std::error_code error;
    // The copy may hold private pictures' metadata: a folder we make is the user's alone.
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, error);
    if (error)
        throw copyFailure(error, folder);
}

void removeItem(const fs::path& item) {
    std::error_code error;
    const auto status = fs::symlink_status(item, error);
    if (status.type() == fs::file_type::not_found)
        return;
    if (status.type() != fs::file_type::none)
        fs::remove_all(item, error);
    if (error)
        throw copyFailure(error, item);
}

// A failure names the file it happened to: the library's for opening and reading it, the
// work folder's for making and writing the copy.
void copyItemIfPresent(const fs::path& from, const fs::path& to, const Watch& watch) {
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (source.get() < 0 && errno == ENOENT)
        return;
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0)
        throw copyFailure(errno, from);
    if (!S_ISREG(status.st_mode))
        throw copyFailure(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, from);
    // Our copy must be writable for SQLite to rebuild its shared-memory index, and private.
    const Descriptor copy(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (copy.get() < 0)
        throw copyFailure(errno, to);
    // In the kernel while it can, a piece at a time; its failures do not say which side
    // failed, so the rest goes by read and write, whose do.
    while (::copy_file_range(source.get(), nullptr, copy.get(), nullptr, kCopyPiece, 0) > 0) {
        if (watch.stopsAt(Stage::copying))
            return;
    }
    copyByReading(source.get(), copy.get(), from, to, watch);
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.native() + suffix);
}

// ---- SQLite handles ------------------------------------------------------------------------

struct CloseConnection {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement prepare(sqlite3* connection, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    return Statement(statement);
}

Connection openReadOnly(const fs::path& file) {
    sqlite3* opened = nullptr;
    // The connection never leaves this call's thread, so it needs no locking of its own.
    const int status =
        sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(opened);
    if (status != SQLITE_OK || !connection)
        throw Failure(Failure::Kind::open, status != SQLITE_OK && connection
                                               ? sqlite3_errmsg(connection.get())
                                               : "unknown error");
    // The file comes from outside: let its schema run nothing with side effects.
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Pages go through SQLite's small cache, never a memory map, whatever the library was built
    // with: every page a query touches in a map stays in the process's resident memory until
    // the map goes (most of a gigabyte for a library of a million assets), and a scan of the
    // whole table reads no slower this way.
    sqlite3_exec(connection.get(), "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    return connection;
}

// ---- Values --------------------------------------------------------------------------------

// Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subpart.
std::string wellFormed(std::string_view bytes) {
    if (text::isAscii(bytes))
        return std::string(bytes);
    std::string result;
    result.reserve(bytes.size());
    const auto length = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t offset = 0; offset < length;) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes.data(), offset, length, c);
        if (c < 0)
            result += "\xEF\xBF\xBD";
        else
            result.append(bytes.data() + start, std::size_t(offset - start));
    }
    return result;
}

// A text column's bytes as a C string (up to its first NUL byte), trimmed of spaces and tabs;
// NULL gives the empty text. Valid until the row changes.
std::string_view textBytes(sqlite3_stmt* row, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    if (!bytes)
        return {};
    std::string_view value(bytes, std::size_t(sqlite3_column_bytes(row, column)));
    return text::trimmed(value.substr(0, value.find('\0')));
}

std::string textColumn(sqlite3_stmt* row, int column) {
    return wellFormed(textBytes(row, column));
}

// Focal lengths and apertures of 0 or less are as good as missing.
std::optional<double> positiveColumn(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    const double value = sqlite3_column_double(row, column);
    return value > 0 ? std::optional(value) : std::nullopt;
}

// ---- Dates ---------------------------------------------------------------------------------

constexpr double referenceDateSince1970 = 978307200.0;
// The date formatter's calendar covers these milliseconds since 1970 and pins instants
// beyond them to the ends.
constexpr double earliestMillis = -184303902528000000.0;
constexpr double latestMillis = 183882168921600000.0;
constexpr std::int64_t millisPerDay = 86'400'000;
// 1582-10-15, the first day of the Gregorian calendar, in days since 1970-01-01.
constexpr std::int64_t gregorianReformDay = -141427;

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Both calendars are counted here in years that begin on March 1, so that the leap day
// ends its year; `dayOfYear` counts from that March 1.
CivilDate fromMarchYear(std::int64_t marchYear, std::int64_t dayOfYear) {
    const auto monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const auto month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {marchYear + (month <= 2), month, day};
}

CivilDate gregorianDate(std::int64_t daysSince1970) {
    const auto days = daysSince1970 + 719468; // since 0000-03-01
    const auto era = floorDivide(days, 146097);
    const auto dayOfEra = days - era * 146097;
    const auto yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    return fromMarchYear(era * 400 + yearOfEra, dayOfYear);
}

CivilDate julianDate(std::int64_t daysSince1970) {
    const auto days = daysSince1970 + 719470; // since 0000-03-01 of the Julian calendar
    const auto cycle = floorDivide(days, 1461);
    const auto dayOfCycle = days - cycle * 1461;
    const auto yearOfCycle = (dayOfCycle - dayOfCycle / 1460) / 365;
    return fromMarchYear(cycle * 4 + yearOfCycle, dayOfCycle - 365 * yearOfCycle);
}

char* writeDigits(char* out, std::int64_t value, int width) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < width);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// ---- Rows ----------------------------------------------------------------------------------

enum Column {
    fileNameColumn,
    kindColumn,
    trashedStateColumn,
    hiddenColumn,
    savedAssetTypeColumn,
    dateCreatedColumn,
    typeIdentifierColumn,
    cameraMakeColumn,
    cameraModelColumn,
    lensModelColumn,
    apertureColumn,
    focalLengthColumn,
    focalLength35Column,
    timeZoneOffsetColumn,
};

std::string mimeType(std::string_view typeIdentifier, std::int64_t kind) {
    if (auto known = UniformTypes::preferredMimeType(typeIdentifier))
        return std::string(*known);
    return kind == 1 ? "video/quicktime" : "image/jpeg";
}

// The creation instant shifted by the asset's time-zone offset: the local time of capture.
std::string captureDate(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, dateCreatedColumn) == SQLITE_NULL)
        return {};
    return formatDate(sqlite3_column_double(row, dateCreatedColumn) +
                      sqlite3_column_double(row, timeZoneOffsetColumn));
}

void fill(MediaRecord& record, sqlite3_stmt* row, RecordBlock& block) {
    const auto set = [&](RecordText MediaRecord::*field, std::string_view text) {
        record.*field = block.text(field, text);
    };
    set(&MediaRecord::fileName, textColumn(row, fileNameColumn));
    // Type identifiers are ASCII: the raw bytes find one as well as the cleaned text would.
    set(&MediaRecord::mimeType,
        mimeType(textBytes(row, typeIdentifierColumn), sqlite3_column_int64(row, kindColumn)));
    set(&MediaRecord::make, textColumn(row, cameraMakeColumn));
    set(&MediaRecord::model, textColumn(row, cameraModelColumn));
    set(&MediaRecord::lensModel, textColumn(row, lensModelColumn));
    record.focalLength = positiveColumn(row, focalLengthColumn);
    if (auto focalLength35 = positiveColumn(row, focalLength35Column))
        record.focalLength35 = text::roundedInteger(*focalLength35);
    record.fNumber = positiveColumn(row, apertureColumn);
    set(&MediaRecord::dateTimeOriginal, captureDate(row));
}

// Counts the row and keeps its record unless the asset is trashed, hidden or shared, in
// that order of precedence.
void take(sqlite3_stmt* row, Result& result) {
    ++result.totalAssets;
    if (sqlite3_column_int64(row, trashedStateColumn) == 1)
        ++result.excludedTrashed;
    else if (sqlite3_column_int64(row, hiddenColumn) == 1)
        ++result.excludedHidden;
    else if (std::ranges::find(sharedAssetTypes, sqlite3_column_int64(row, savedAssetTypeColumn)) !=
             sharedAssetTypes.end())
        ++result.excludedShared;
    else {
        MediaRecord record;
        fill(record, row, result.records);
        result.records.add(std::move(record));
    }
}

// Room for every asset, made once: a record is large, and a list that grows moves them all.
std::int64_t assetCount(sqlite3* connection) {
    const Statement count = prepare(connection, countQuery);
    return count && sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0)
                                                            : 0;
}

Result readOpen(sqlite3* connection) {
    checkSchema(connection);
    const Statement rows = prepare(connection, query);
    if (!rows)
        throw Failure(Failure::Kind::query, sqlite3_errmsg(connection));
    Result result;
    result.records.reserve(std::size_t(std::max<std::int64_t>(assetCount(connection), 0)));
    int status;
    while ((status = sqlite3_step(rows.get())) == SQLITE_ROW)
        take(rows.get(), result);
    if (status != SQLITE_DONE)
        throw Failure(Failure::Kind::query, sqlite3_errmsg(connection));
    return result;
}

void checkTable(sqlite3* connection, const TableColumns& required) {
    const std::string table(required.table);
    Statement info = prepare(connection, columnsQuery);
    if (!info || sqlite3_bind_text(info.get(), 1, table.c_str(), -1, SQLITE_STATIC) != SQLITE_OK)
        throw Failure(Failure::Kind::schema, "cannot inspect " + table);
    std::vector<std::string> present;
    while (sqlite3_step(info.get()) == SQLITE_ROW)
        present.push_back(textColumn(info.get(), 0));
    if (present.empty())
        throw Failure(Failure::Kind::schema, "table " + table + " missing");
    std::string missing;
    for (auto column : required.columns) {
        if (std::ranges::find(present, column) == present.end())
            missing += (missing.empty() ? "" : ", ") + std::string(column);
    }
    if (!missing.empty())
        throw Failure(Failure::Kind::schema, table + " lacks " + missing);
}

Result copyAndRead(const fs::path& source, const fs::path& workDirectory, const Watch& watch) {
    if (watch.stop.stop_requested())
        return {};
    makeWorkDirectory(workDirectory);
    const fs::path copy = workDirectory / "Photos.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        removeItem(withSuffix(copy, suffix));
        copyItemIfPresent(withSuffix(source, suffix), withSuffix(copy, suffix), watch);
        if (watch.stop.stop_requested())
            return {};
    }
    const Connection connection = openReadOnly(copy);
    // A step of SQLite's that answers non-zero here interrupts its statement.
    sqlite3_progress_handler(
        connection.get(), kStepsPerCheck,
        [](void* context) {
            return int(static_cast<const Watch*>(context)->stopsAt(Stage::querying));
        },
        const_cast<Watch*>(&watch));
    return readOpen(connection.get());
}

} // namespace

Failure::Failure(Kind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), description_(describe(kind_, detail_)) {}

fs::path databaseURL(const fs::path& library) {
    return library / "database" / "Photos.sqlite";
}

bool isLibrary(const fs::path& folder) {
    std::error_code error;
    return fs::exists(databaseURL(folder), error);
}

Result readLibrary(const fs::path& library, const fs::path& workDirectory, std::stop_token stop,
                   const Progress& progress) {
    if (!isLibrary(library))
        throw Failure(Failure::Kind::notALibrary);
    const Watch watch{std::move(stop), progress};
    try {
        return copyAndRead(databaseURL(library), workDirectory, watch);
    } catch (const Failure&) {
        // What a stop cut short (an interrupted query, a copy left in part) is no failure.
        if (watch.stop.stop_requested())
            return {};
        throw;
    }
}

Result readDatabase(const fs::path& databaseFile) {
    return readOpen(openReadOnly(databaseFile).get());
}

void checkSchema(sqlite3* connection) {
    for (const auto& table : requiredColumns)
        checkTable(connection, table);
}

std::string formatDate(double secondsSinceReferenceDate) {
    const double millis = (secondsSinceReferenceDate + referenceDateSince1970) * 1000.0;
    if (std::isnan(millis))
        return {};
    const auto wholeMillis =
        static_cast<std::int64_t>(std::floor(std::clamp(millis, earliestMillis, latestMillis)));
    const auto days = floorDivide(wholeMillis, millisPerDay);
    const auto secondOfDay = (wholeMillis - days * millisPerDay) / 1000;
    const CivilDate date = days >= gregorianReformDay ? gregorianDate(days) : julianDate(days);

    char text[32];
    char* out = writeDigits(text, date.year > 0 ? date.year : 1 - date.year, 4);
    for (auto [separator, value] : {std::pair{':', std::int64_t(date.month)},
                                    {':', std::int64_t(date.day)},
                                    {' ', secondOfDay / 3600},
                                    {':', secondOfDay / 60 % 60},
                                    {':', secondOfDay % 60}}) {
        *out++ = separator;
        out = writeDigits(out, value, 2);
    }
    return std::string(text, out);
}

} // namespace tarnvik::PhotosDatabase
