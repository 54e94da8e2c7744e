#pragma once

#include "FileList.h"
#include "RecordBlock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

// Reads a folder of pictures and movies into media records: the list of its files, read with
// several workers in parallel, who start on the first files listed while the rest are listed.
namespace tarnvik::LibraryScanner {

struct Result {
    RecordBlock records;          // one per picture or movie read, unless matchesPrevious
    bool matchesPrevious = false; // the records read equal the previous ones, kept instead
    std::int64_t skipped = 0;     // files that are neither pictures nor movies by extension
    std::int64_t failed = 0;      // pictures (or files of either kind whose reading failed)
};

// A count shared by the workers of one scan; every read and write of the value holds the lock.
class Counter {
public:
    // The value before adding one, when it is below `limit`; absent (and unchanged) otherwise.
    std::optional<std::int64_t> takeBelow(std::int64_t limit);

private:
    std::int64_t value = 0;
    std::mutex lock;
};

// Called with the number of files finished so far, from the worker threads, possibly several
// at once and out of order; each number from 1 to the list's length arrives exactly once.
// It must not throw.
using Progress = std::function<void(std::int64_t finished)>;

// Called with every record a scan reads, in the order of the list, one call at a time (on
// whichever worker hands the records on), those equal to the previous scan's included. Each is
// passed where it stays, in `previous` or in the result's records, for as long as they are
// held. It must not throw.
using RecordObserver = std::function<void(const MediaRecord& record)>;

// Called once with the number of files a scan of a folder lists, as its listing ends (before
// any count of finished files goes out). It must not throw.
using Listed = std::function<void(std::int64_t files)>;

// The regular files under `folder`, recursively, in the file system's order. Hidden entries
// (names starting with "."), the contents of package folders (".photoslibrary", ".app",
// ".kestrana"…) and symbolic links are left out; folders that cannot be read are passed over,
// and so is everything in a folder whose items' attributes cannot be read (one that may be
// read but not searched). Never fails: a folder that cannot be read lists as empty. Once `stop`
// is requested no further entry is looked at, and the list so far is the answer.
FileList listFiles(const std::filesystem::path& folder, std::stop_token stop = {});

// Reads every file with max(concurrency, 1) workers (never more than the files need). The
// records keep the order of the list. records + skipped + failed always equals the number of
// files, unless `stop` is requested: then each worker ends after the file it is reading, and the
// result holds only the files read so far. A rescan passes the records of the last scan as
// `previous`: when it reads just those, the result has matchesPrevious set and no records of
// its own (the previous ones stand for them). Otherwise the result refers to each previous
// record that equals the one read at its place, so `previous` must outlive it. Each record
// goes to `observe` as soon as those before it have, while later files are read.
Result scan(const FileList& files, int concurrency, const Progress& progress = {},
            std::stop_token stop = {}, const RecordBlock* previous = nullptr,
            const RecordObserver& observe = {});

// Lists `folder` as listFiles does and reads its files as scan does, with the same result, but
// starts reading the first files listed while the rest are still being listed. The progress
// counts wait until the listing has ended and `listed` has the number of files. Once `stop` is
// requested, neither listing nor reading goes further.
Result scanFolder(const std::filesystem::path& folder, int concurrency,
                  const Progress& progress = {}, const Listed& listed = {},
                  std::stop_token stop = {}, const RecordBlock* previous = nullptr,
                  const RecordObserver& observe = {});

} // namespace tarnvik::LibraryScanner
