#include "LibraryScanner.h"

#include "MetadataReader.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tarnvik::LibraryScanner {

std::optional<std::int64_t> Counter::takeBelow(std::int64_t limit) {
    std::lock_guard guard(lock);
    if (value >= limit) {
        return std::nullopt;
    }
    return value++;
}

std::int64_t Counter::increment() {
    std::lock_guard guard(lock);
    return ++value;
}

namespace {

// Folders that the desktop shows as one document: their contents are the application's own.
constexpr std::array<std::string_view, 20> kPackageExtensions{
    "app",       "appex",         "aplibrary",     "bundle",       "fcpbundle",
    "framework", "imovielibrary", "kestrana",      "kext",         "migratedphotolibrary",
    "mpkg",      "photolibrary",  "photoslibrary", "pkg",          "plugin",
    "rtfd",      "sparsebundle",  "tvlibrary",     "musiclibrary", "xpc"};

bool isPackage(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(kPackageExtensions.begin(), kPackageExtensions.end(), [&](auto known) {
        return std::equal(
            extension.begin(), extension.end(), known.begin(), known.end(),
            [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    });
}

struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

// One folder being listed: its entries, read at once so that no descriptor stays open while
// its subfolders are listed.
struct Folder {
    std::filesystem::path path;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

// Reads a folder's entries; absent when it cannot be opened or was already listed (a bind
// mount or a renamed folder can bring the walk back to it).
std::optional<Folder> openFolder(const std::filesystem::path& path, bool followLink,
                                 std::set<FolderIdentity>& listed) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    DIR* dir = nullptr;
    if (::fstat(fd, &info) != 0 || !listed.emplace(info.st_dev, info.st_ino).second ||
        (dir = ::fdopendir(fd)) == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    Folder folder{path, {}, 0};
    // A read error ends this folder's entries; what was read so far is kept.
    while (const dirent* entry = ::readdir(dir)) {
        folder.entries.push_back({entry->d_name, entry->d_type});
    }
    ::closedir(dir);
    return folder;
}

// The entry's type without following a link; file systems that do not fill d_type need a stat.
unsigned char entryType(const std::filesystem::path& path, unsigned char type) {
    if (type != DT_UNKNOWN) {
        return type;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
}

void readOne(const std::filesystem::path& file, Result& local) {
    const MetadataReader::Kind kind = MetadataReader::kind(file);
    if (kind == MetadataReader::Kind::other) {
        ++local.skipped;
        return;
    }
    std::optional<MediaRecord> record;
    try {
        record = kind == MetadataReader::Kind::image ? MetadataReader::readImage(file)
                                                     : MetadataReader::readMovie(file);
    } catch (const std::exception&) {
        // Out of memory on one odd file costs that file, not the scan.
    }
    if (record) {
        local.records.push_back(std::move(*record));
    } else {
        ++local.failed;
    }
}

Result work(const std::vector<std::filesystem::path>& files, std::size_t share, Counter& nextIndex,
            Counter& finished, const Progress& progress) {
    Result local;
    local.records.reserve(share); // records are large: growing the list moves every one
    while (const auto index = nextIndex.takeBelow(std::int64_t(files.size()))) {
        readOne(files[std::size_t(*index)], local);
        if (progress) {
            progress(finished.increment());
        }
    }
    return local;
}

// Enough to keep any disk busy; a larger request would only cost threads.
constexpr int kMaxWorkers = 256;

} // namespace

std::vector<std::filesystem::path> listFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::set<FolderIdentity> listed;
    std::vector<Folder> stack;
    if (auto root = openFolder(folder, true, listed)) {
        stack.push_back(std::move(*root));
    }
    // Depth first, each folder's entries in the file system's order, a subfolder's files
    // right where the subfolder stands.
    while (!stack.empty()) {
        Folder& top = stack.back();
        if (top.next == top.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry& entry = top.entries[top.next++];
        if (entry.name.starts_with('.')) {
            continue;
        }
        std::filesystem::path path = top.path / entry.name;
        const unsigned char type = entryType(path, entry.type);
        if (type == DT_REG) {
            files.push_back(std::move(path));
        } else if (type == DT_DIR && !isPackage(entry.name)) {
            if (auto sub = openFolder(path, false, listed)) {
                stack.push_back(std::move(*sub));
            }
        }
    }
    return files;
}

Result scan(const std::vector<std::filesystem::path>& files, int concurrency,
            const Progress& progress) {
    Counter nextIndex;
    Counter finished;
    std::mutex doneLock;
    std::vector<Result> done; // in the order the workers finished
    const auto needed = std::max<std::size_t>(files.size(), 1);
    const int workers = int(std::min<std::size_t>(std::clamp(concurrency, 1, kMaxWorkers), needed));
    auto worker = [&] {
        Result local =
            work(files, files.size() / std::size_t(workers) + 1, nextIndex, finished, progress);
        std::lock_guard guard(doneLock);
        done.push_back(std::move(local));
    };
    {
        std::vector<std::jthread> threads;
        try {
            for (int i = 0; i < workers; ++i) {
                threads.emplace_back(worker);
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked: those running share the whole list anyway.
            if (threads.empty()) {
                worker();
            }
        }
    }
    Result merged;
    std::size_t total = 0;
    for (const Result& part : done) {
        total += part.records.size();
    }
    merged.records.reserve(total);
    for (Result& part : done) {
        merged.records.insert(merged.records.end(), std::make_move_iterator(part.records.begin()),
                              std::make_move_iterator(part.records.end()));
        merged.skipped += part.skipped;
        merged.failed += part.failed;
    }
    return merged;
}

} // namespace tarnvik::LibraryScanner
