// Reading a 200,000-asset Photos database against the sqlite3 shell running the same query
// with its output discarded; the goal is at most 1.5 times the shell's time.
#include "PhotosDatabase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int assetCount = 200'000;

// A library of phones and cameras: UUID file names, a few trashed, hidden and shared assets,
// one in twenty without extended attributes (as imported movies often are).
constexpr const char* generator = R"(
CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK INTEGER PRIMARY KEY, ZCAMERAMAKE VARCHAR,
  ZCAMERAMODEL VARCHAR, ZLENSMODEL VARCHAR, ZAPERTURE FLOAT, ZFOCALLENGTH FLOAT,
  ZFOCALLENGTHIN35MM INTEGER, ZTIMEZONEOFFSET INTEGER);
CREATE TABLE ZASSET (Z_PK INTEGER PRIMARY KEY, ZFILENAME VARCHAR, ZKIND INTEGER,
  ZTRASHEDSTATE INTEGER, ZHIDDEN INTEGER, ZSAVEDASSETTYPE INTEGER, ZDATECREATED TIMESTAMP,
  ZUNIFORMTYPEIDENTIFIER VARCHAR, ZEXTENDEDATTRIBUTES INTEGER);
CREATE INDEX ZASSET_ZEXTENDEDATTRIBUTES_INDEX ON ZASSET (ZEXTENDEDATTRIBUTES);
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
INSERT INTO ZEXTENDEDATTRIBUTES SELECT i,
  CASE i % 4 WHEN 0 THEN 'NIKON CORPORATION' WHEN 1 THEN 'Canon' ELSE 'Apple' END,
  CASE i % 4 WHEN 0 THEN 'NIKON Z 6_2' WHEN 1 THEN 'Canon EOS R5' ELSE 'iPhone 15 Pro' END,
  CASE i % 4 WHEN 0 THEN 'NIKKOR Z 24-70mm f/4 S' WHEN 1 THEN 'RF24-105mm F4 L IS USM'
    WHEN 2 THEN 'iPhone 15 Pro back triple camera 6.765mm f/1.78'
    ELSE 'iPhone 15 Pro front TrueDepth camera 2.69mm f/1.9' END,
  1.4 + (i % 20) / 2.0, 4.0 + i % 200, 13 + i % 187, (i % 25 - 12) * 3600
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
INSERT INTO ZASSET SELECT i,
  printf('%08X-%04X-%04X-%04X-%012X.%s', i * 2654435761 % 4294967296, i % 65536,
         i * 7 % 65536, i * 13 % 65536, i * 40503, CASE i % 10 WHEN 0 THEN 'MOV' ELSE 'HEIC' END),
  i % 10 = 0, i % 50 = 0, i % 97 = 0, CASE WHEN i % 31 = 0 THEN 4 ELSE 3 END,
  400000000 + i * 1200.125,
  CASE i % 10 WHEN 0 THEN 'com.apple.quicktime-movie' WHEN 1 THEN 'public.jpeg'
    ELSE 'public.heic' END,
  CASE WHEN i % 20 = 0 THEN NULL ELSE i END
FROM n;
COMMIT;
)";

struct Library {
    Library() {
        std::string pattern = (fs::temp_directory_path() / "kestrana-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        database = folder / "Photos.sqlite";
        sqlite3* connection = nullptr;
        sqlite3_open(database.c_str(), &connection);
        for (const char* sql = generator; *sql;) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(connection, sql, -1, &statement, &sql) != SQLITE_OK) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(connection));
                std::abort();
            }
            sqlite3_bind_int(statement, 1, assetCount);
            sqlite3_step(statement);
            sqlite3_finalize(statement);
        }
        sqlite3_close(connection);
        std::ofstream(folder / "query.sql") << tarnvik::PhotosDatabase::query << ";\n";
    }
    ~Library() { fs::remove_all(folder); }

    fs::path folder, database;
};

const Library& library() {
    static const Library made;
    return made;
}

void BM_ReadDatabase(benchmark::State& state) {
    const auto& file = library().database;
    std::size_t records = 0;
    for (auto _ : state)
        records = tarnvik::PhotosDatabase::readDatabase(file).records.size();
    state.counters["records"] = double(records);
    state.counters["assets"] = assetCount;
}
BENCHMARK(BM_ReadDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteShell(benchmark::State& state) {
    const std::string command = "sqlite3 -readonly '" + library().database.string() + "' < '" +
                                (library().folder / "query.sql").string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the sqlite3 shell failed");
    }
    state.counters["assets"] = assetCount;
}
BENCHMARK(BM_SqliteShell)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds the ratio that the goal is stated in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (seconds_.count("BM_ReadDatabase") && seconds_.count("BM_SqliteShell"))
            std::printf("read / sqlite3 shell: %.2f (goal <= 1.5)\n",
                        seconds_["BM_ReadDatabase"] / seconds_["BM_SqliteShell"]);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
