// Reading a Photos library as the application does, through readLibrary (the copy of the
// database into a work folder, then the query over the copy), in a process of its own;
// bench/photos_benchmark.sh sets it against the sqlite3 shell running the same query over the
// library's database with its output discarded (the reader's checks of the columns and its
// count of the assets with it), both as whole fresh processes taking turns.
// The goal: at most 1.3 times the shell's time.
//
// The database has the asset tables Photos writes (PhotosSchema.sql: ZASSET's 117 columns
// and 87 indexes, ZEXTENDEDATTRIBUTES), filled the way a phone and camera library fills them.
//
//   bench_PhotosDatabase --make FOLDER ASSETS   makes FOLDER/ASSETS.photoslibrary unless it is
//                                               there; prints its path, its database's path and
//                                               the database's size in MB
//   bench_PhotosDatabase --read LIBRARY         reads LIBRARY once as the application does
//   bench_PhotosDatabase --query                prints every statement the reader runs, in
//                                               order, as the sqlite3 shell takes them
#include "PhotosDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_PhotosDatabase: %s\n", what.c_str());
    std::exit(1);
}

void execute(sqlite3* connection, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(error ? error : "sqlite3_exec failed");
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    if (!in)
        fail("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements of the schema file that make tables, and those that make indexes.
std::pair<std::string, std::string> schema() {
    std::string tables, indexes;
    std::istringstream lines(readText(fs::path(KESTRANA_BENCH_DIR) / "PhotosSchema.sql"));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("CREATE TABLE"))
            tables += line + "\n";
        else if (line.starts_with("CREATE INDEX"))
            indexes += line + "\n";
    }
    return {tables, indexes};
}

std::vector<std::pair<std::string, std::string>> columns(sqlite3* connection,
                                                         const std::string& table) {
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(connection, ("PRAGMA table_info(" + table + ")").c_str(), -1, &info,
                       nullptr);
    std::vector<std::pair<std::string, std::string>> found;
    while (sqlite3_step(info) == SQLITE_ROW)
        found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)),
                           reinterpret_cast<const char*>(sqlite3_column_text(info, 2)));
    sqlite3_finalize(info);
    return found;
}

// What a column of a row holds, `i` being the row's number. The columns the reader reads hold
// a library of phones and cameras (a few trashed, hidden and shared assets, one in twenty
// without extended attributes); the others hold what such a library's rows hold by their type:
// small states and counters, dates, scores, a UUID, a location, mostly empty texts.
std::string valueOf(const std::string& column, const std::string& type, std::size_t position) {
    static const std::map<std::string, std::string> known{
        {"Z_PK", "i"},
        {"ZFILENAME", "printf('%08X-%04X-%04X-%04X-%012X.%s', i * 2654435761 % 4294967296, "
                      "i % 65536, i * 7 % 65536, i * 13 % 65536, i * 40503, "
                      "CASE i % 10 WHEN 0 THEN 'MOV' ELSE 'HEIC' END)"},
        {"ZUUID", "printf('%08X-%04X-%04X-%04X-%012X', i * 2654435761 % 4294967296, i % 65536, "
                  "i * 7 % 65536, i * 13 % 65536, i * 40503)"},
        {"ZDIRECTORY", "printf('%X', i % 16)"},
        {"ZORIGINALCOLORSPACE", "'Display P3'"},
        {"ZKIND", "i % 10 = 0"},
        {"ZTRASHEDSTATE", "i % 50 = 0"},
        {"ZHIDDEN", "i % 97 = 0"},
        {"ZSAVEDASSETTYPE", "CASE WHEN i % 31 = 0 THEN 4 ELSE 3 END"},
        {"ZDATECREATED", "400000000 + i * 1200.125"},
        {"ZUNIFORMTYPEIDENTIFIER", "CASE i % 10 WHEN 0 THEN 'com.apple.quicktime-movie' "
                                   "WHEN 1 THEN 'public.jpeg' ELSE 'public.heic' END"},
        {"ZEXTENDEDATTRIBUTES", "CASE WHEN i % 20 = 0 THEN NULL ELSE i END"},
        {"ZASSET", "i"},
        {"ZCAMERAMAKE", "CASE i % 4 WHEN 0 THEN 'NIKON CORPORATION' WHEN 1 THEN 'Canon' "
                        "ELSE 'Apple' END"},
        {"ZCAMERAMODEL", "CASE i % 4 WHEN 0 THEN 'NIKON Z 6_2' WHEN 1 THEN 'Canon EOS R5' "
                         "ELSE 'iPhone 15 Pro' END"},
        {"ZLENSMODEL", "CASE i % 4 WHEN 0 THEN 'NIKKOR Z 24-70mm f/4 S' "
                       "WHEN 1 THEN 'RF24-105mm F4 L IS USM' "
                       "WHEN 2 THEN 'iPhone 15 Pro back triple camera 6.765mm f/1.78' "
                       "ELSE 'iPhone 15 Pro front TrueDepth camera 2.69mm f/1.9' END"},
        {"ZAPERTURE", "1.4 + (i % 20) / 2.0"},
        {"ZFOCALLENGTH", "4.0 + i % 200"},
        {"ZFOCALLENGTHIN35MM", "13 + i % 187"},
        {"ZTIMEZONEOFFSET", "(i % 25 - 12) * 3600"},
        {"ZTIMEZONENAME", "'GMT+0200'"},
        {"ZCODEC", "CASE i % 10 WHEN 0 THEN 'hvc1' ELSE NULL END"},
        {"ZLOCATIONDATA", "randomblob(12)"},
        {"ZIMAGEREQUESTHINTS", "randomblob(48)"},
    };
    if (const auto found = known.find(column); found != known.end())
        return found->second;
    const std::string salt = std::to_string(position * 2 + 1);
    if (type == "INTEGER")
        return "(i * " + salt + ") % 3";
    if (type == "TIMESTAMP")
        return "560000000 + i * 60.5 + " + salt;
    if (type == "FLOAT")
        return "(i * " + salt + " % 1000) / 1000.0";
    return "NULL";
}

void fill(sqlite3* connection, const std::string& table, int rows) {
    std::string names, values;
    std::size_t position = 0;
    for (const auto& [column, type] : columns(connection, table)) {
        names += (names.empty() ? "" : ", ") + column;
        values += (values.empty() ? "" : ", ") + valueOf(column, type, position++);
    }
    execute(connection,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(rows) + ") INSERT INTO " + table + " (" + names + ") SELECT " +
                values + " FROM n");
}

// A library folder with database/Photos.sqlite, made once per size when kept.
fs::path makeLibrary(const fs::path& folder, int assets) {
    const fs::path library = folder / (std::to_string(assets) + ".photoslibrary");
    const fs::path database = tarnvik::PhotosDatabase::databaseURL(library);
    if (fs::exists(library / "complete"))
        return library;
    fs::remove_all(library);
    fs::create_directories(database.parent_path());
    std::printf("making a library of %d assets...\n", assets);
    std::fflush(stdout);
    sqlite3* connection = nullptr;
    if (sqlite3_open(database.c_str(), &connection) != SQLITE_OK)
        fail("cannot create " + database.string());
    const auto [tables, indexes] = schema();
    execute(connection, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                        "PRAGMA cache_size=-1000000;" +
                            tables);
    execute(connection, "BEGIN");
    fill(connection, "ZEXTENDEDATTRIBUTES", assets);
    fill(connection, "ZASSET", assets);
    execute(connection, indexes + "COMMIT; ANALYZE;");
    sqlite3_close(connection);
    std::ofstream(library / "complete") << "";
    return library;
}

double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One read as the application makes it, in a work folder of its own that is removed after, as
// the application removes it.
void readOnce(const fs::path& library) {
    std::string pattern = (fs::temp_directory_path() / "kestrana-db-bench-XXXXXX").string();
    const fs::path work = fs::path(mkdtemp(pattern.data())) / "copy";
    std::size_t records = 0;
    const double seconds = secondsOf(
        [&] { records = tarnvik::PhotosDatabase::readLibrary(library, work).records.size(); });
    fs::remove_all(work.parent_path());
    std::printf("records=%zu seconds=%.3f\n", records, seconds);
}

void printStatements() {
    using namespace tarnvik::PhotosDatabase;
    for (const auto& table : requiredColumns)
        std::printf(".parameter set ?1 '%.*s'\n%s;\n", int(table.table.size()), table.table.data(),
                    columnsQuery);
    std::printf("%s;\n%s;\n", countQuery, query);
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s --make FOLDER ASSETS | --read LIBRARY | --query\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--make" && argc == 4) {
        const fs::path library = makeLibrary(argv[2], std::atoi(argv[3]));
        const fs::path database = tarnvik::PhotosDatabase::databaseURL(library);
        std::printf("%s\n%s\n%.0f\n", library.c_str(), database.c_str(),
                    double(fs::file_size(database)) / 1e6);
    } else if (mode == "--read" && argc == 3) {
        readOnce(argv[2]);
    } else if (mode == "--query" && argc == 2) {
        printStatements();
    } else {
        return usage(argv[0]);
    }
    return 0;
}
