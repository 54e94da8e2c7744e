#include "LibraryScanner.h"

#include "MetadataReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Folders held open at once while listing: enough that a walk back up almost never reopens
// one, few enough to stay far below any limit on open files whatever the depth.
constexpr std::size_t kHeldFolders = 64;

using FolderIdentity = std::pair<dev_t, ino_t>;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// One folder being listed: its entries, read at once, and the folder itself while its
// entries may still need it (to read their attributes or to open them).
struct Frame {
    FileList::Index folder = 0;
    FolderIdentity identity;
    std::unique_ptr<DIR, DirCloser> dir;
    std::string names;                                            // each followed by a NUL
    std::vector<std::pair<std::uint32_t, unsigned char>> entries; // name offset, d_type
    std::size_t next = 0;

    bool done() const { return next == entries.size() || !dir; }
};

// The folders listed so far, shared by the threads of one listing.
class ListedFolders {
public:
    // False when the folder was listed already.
    bool claim(FolderIdentity identity) {
        std::lock_guard guard(lock_);
        return listed_.insert(identity).second;
    }

private:
    std::mutex lock_;
    std::set<FolderIdentity> listed_;
};

// Reads the folder open at `fd` (which it takes over); absent when it cannot be read, when its
// items' attributes cannot be read, or when it was already listed (a bind mount or a moved
// folder can bring the walk back to it).
std::optional<Frame> readFolder(int fd, ListedFolders& listed) {
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // Looking up "." needs the right to search the folder, as reading any item's attributes
    // does: without it, the names can be read but nothing more is known about them.
    if (::fstatat(fd, ".", &info, 0) != 0 || !listed.claim({info.st_dev, info.st_ino})) {
        ::close(fd);
        return std::nullopt;
    }
    Frame frame;
    frame.identity = {info.st_dev, info.st_ino};
    frame.dir.reset(::fdopendir(fd));
    if (!frame.dir) {
        ::close(fd);
        return std::nullopt;
    }
    // A read error ends this folder's entries; what was read so far is kept.
    while (const dirent* entry = ::readdir(frame.dir.get())) {
        if (entry->d_name[0] != '.') {
            frame.entries.emplace_back(std::uint32_t(frame.names.size()), entry->d_type);
            frame.names.append(entry->d_name, std::strlen(entry->d_name) + 1);
        }
    }
    return frame;
}

// The entry's type without following a link; file systems that do not fill d_type need a stat.
unsigned char entryType(int folder, const char* name, unsigned char type) {
    if (type != DT_UNKNOWN) {
        return type;
    }
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
}

// The folders being listed, from the chosen one down to the current one. Only the deepest few
// stay open; going back up to a closed one reopens it through its child's "..", checked to be
// the same folder.
class FolderStack {
public:
    bool empty() const { return frames_.empty(); }
    Frame& top() { return frames_.back(); }

    void push(Frame frame) {
        frames_.push_back(std::move(frame));
        if (frames_.size() - firstOpen_ > kHeldFolders) {
            frames_[firstOpen_++].dir.reset();
        }
    }

    void pop() {
        Frame child = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty() || frames_.size() > firstOpen_) {
            return;
        }
        firstOpen_ = frames_.size() - 1;
        Frame& parent = frames_.back();
        // Reopened even when all its entries are done: its own parent is reached through it.
        if (child.dir) {
            parent.dir = reopen(dirfd(child.dir.get()), parent.identity);
        }
    }

private:
    static std::unique_ptr<DIR, DirCloser> reopen(int child, FolderIdentity identity) {
        const int fd = ::openat(child, "..", kFolderFlags);
        struct stat info {};
        DIR* dir = nullptr;
        if (fd < 0 || ::fstat(fd, &info) != 0 ||
            FolderIdentity(info.st_dev, info.st_ino) != identity ||
            (dir = ::fdopendir(fd)) == nullptr) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return std::unique_ptr<DIR, DirCloser>(dir);
    }

    std::vector<Frame> frames_;
    std::size_t firstOpen_ = 0; // frames below this one have closed their folders
};

// Opens the folders of a file list for one worker, keeping the last one open: the files of a
// folder stand together in the list, so most files need no new folder. A folder is reached
// from the one held when it lies below it, else from the chosen folder, one name at a time,
// so that no path grows longer than the system accepts.
class FolderOpener {
public:
    FolderOpener(const FileList& files, int root) : files_(files), root_(root), fd_(root) {}
    ~FolderOpener() { release(); }
    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    // The open folder, or -1 when it cannot be opened any more.
    int open(FileList::Index folder) {
        if (folder == current_) {
            return fd_;
        }
        chain_.clear();
        FileList::Index base = folder;
        while (base != 0 && !(base == current_ && fd_ >= 0)) {
            chain_.push_back(base);
            base = files_.parent(base);
        }
        const int start = base == current_ && fd_ >= 0 ? fd_ : root_;
        int fd = start;
        for (auto step = chain_.rbegin(); step != chain_.rend() && fd >= 0; ++step) {
            const int next = ::openat(fd, files_.folderName(*step), kFolderFlags | O_NOFOLLOW);
            if (fd != start) {
                ::close(fd);
            }
            fd = next;
        }
        if (fd != fd_) {
            release();
        }
        fd_ = fd;
        current_ = folder;
        return fd_;
    }

private:
    void release() {
        if (fd_ >= 0 && fd_ != root_) {
            ::close(fd_);
        }
    }

    const FileList& files_;
    const int root_;
    int fd_;
    FileList::Index current_ = 0;
    std::vector<FileList::Index> chain_;
};

// Reads a picture or movie; absent when a picture gives no record.
std::optional<MediaRecord> read(const FileList& files, std::size_t index, MetadataReader::Kind kind,
                                FolderOpener& folders) {
    const std::string_view name = files.name(index);
    try {
        const FileByteSource source(folders.open(files.folder(index)), name.data());
        return kind == MetadataReader::Kind::image ? MetadataReader::readImage(source, name)
                                                   : MetadataReader::readMovie(source, name);
    } catch (const std::exception&) {
        // Out of memory on one odd file costs that file, not the scan.
        return std::nullopt;
    }
}

// The records of one scan, taken in listing order. While they equal the previous scan's, none
// is kept: a rescan of an unchanged library holds no second list. The first that differs makes
// the list, from the previous records matched so far.
class RecordSink {
public:
    // Throws std::bad_alloc, before any record is read, when `room` records cannot be held. The
    // room is reserved, not filled: only the pages that records are written to take memory.
    RecordSink(std::span<const MediaRecord> previous, std::size_t room,
               const RecordObserver& observe)
        : previous_(previous), observe_(observe) {
        records_.reserve(room);
    }

    // A record goes to the observer where it stays: as nothing outgrows the room, the list
    // never moves.
    void take(MediaRecord&& record) {
        if (!diverged_) {
            if (matched_ < previous_.size() && record == previous_[matched_]) {
                observe(previous_[matched_++]);
                return;
            }
            diverge();
        }
        observe(records_.emplace_back(std::move(record)));
    }

    // Moves the records into `result`, or tells it that they are the previous ones.
    void finish(Result& result) {
        result.matchesPrevious = !diverged_ && matched_ == previous_.size();
        if (result.matchesPrevious) {
            return;
        }
        if (!diverged_) {
            diverge();
        }
        result.records = std::move(records_);
    }

private:
    void diverge() {
        diverged_ = true;
        records_.assign(previous_.begin(), previous_.begin() + std::ptrdiff_t(matched_));
    }

    void observe(const MediaRecord& record) const {
        if (observe_) {
            observe_(record);
        }
    }

    std::span<const MediaRecord> previous_;
    const RecordObserver& observe_;
    std::size_t matched_ = 0;
    bool diverged_ = false;
    std::vector<MediaRecord> records_;
};

// Where the record of a file waits for the sink.
enum class Held : std::uint8_t { unsettled, nothing, inRing, ahead };

// What the workers of one scan share. A file's record waits only until every file before it
// is settled (read, failed or skipped by its name), and then goes to the sink, so that records
// are neither moved between lists nor held longer than the workers are apart. Nothing is set up
// per file beforehand but a mark, so the workers start at once.
struct Work {
    // Records wait in a ring of this many, by file; one read further ahead than the ring reaches
    // (the workers passed a slow file) waits aside.
    static constexpr std::size_t kRing = 4096;

    Work(const FileList& list, int rootFolder, const Progress& report, std::stop_token stopToken,
         std::span<const MediaRecord> previous, const RecordObserver& observe)
        : files(list), root(rootFolder), progress(report), stop(std::move(stopToken)),
          held(list.size()), ring(std::min(list.size(), kRing)),
          sink(previous, list.size(), observe) {}

    const FileList& files;
    int root;
    const Progress& progress;
    std::stop_token stop;
    // Per file: where its record waits, written by its worker once the record is there. The
    // holder of sinkLock takes settled files in order, and publishes how many in `taken`: the
    // ring's place of file i is free once i - kRing is taken.
    std::vector<std::atomic<Held>> held;
    std::vector<MediaRecord> ring;
    std::mutex aheadLock;
    std::unordered_map<std::size_t, MediaRecord> ahead; // by file; guarded by aheadLock
    std::atomic<std::size_t> taken{0};
    std::mutex sinkLock; // guards sink, and the writes of `taken`
    RecordSink sink;
    Counter nextIndex;
    Counter finished;
    std::mutex countsLock;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;

    void run() {
        FolderOpener folders(files, root);
        std::int64_t localSkipped = 0;
        std::int64_t localFailed = 0;
        while (!stop.stop_requested()) {
            const auto next = nextIndex.takeBelow(std::int64_t(files.size()));
            if (!next) {
                break;
            }
            const auto index = std::size_t(*next);
            const auto kind = MetadataReader::kindOfName(files.name(index));
            // Made where it is kept until it is handed on: a record is costly to move.
            std::optional<MediaRecord> record = kind == MetadataReader::Kind::other
                                                    ? std::nullopt
                                                    : read(files, index, kind, folders);
            if (kind == MetadataReader::Kind::other) {
                ++localSkipped;
            } else if (!record) {
                ++localFailed;
            }
            settle(index, std::move(record));
            if (progress) {
                progress(finished.increment());
            }
        }
        std::lock_guard guard(countsLock);
        skipped += localSkipped;
        failed += localFailed;
    }

    // Takes whatever the workers left; the records of a stopped scan's unread files are missing.
    void finish(Result& result) {
        for (std::size_t index = taken; index < held.size(); ++index) {
            hand(index, held[index]);
        }
        sink.finish(result);
    }

private:
    // Whoever finds the sink free hands it what has settled in order: no worker waits for
    // another, and the end of the scan takes whatever is left.
    void settle(std::size_t index, std::optional<MediaRecord>&& record) {
        Held where = Held::nothing;
        if (record && index < taken.load(std::memory_order_acquire) + ring.size()) {
            ring[index % ring.size()] = std::move(*record);
            where = Held::inRing;
        } else if (record) {
            const std::lock_guard aside(aheadLock);
            ahead.emplace(index, std::move(*record));
            where = Held::ahead;
        }
        held[index].store(where, std::memory_order_release);
        const std::unique_lock guard(sinkLock, std::try_to_lock);
        if (!guard) {
            return;
        }
        for (std::size_t next = taken.load(std::memory_order_relaxed); next < held.size(); ++next) {
            where = held[next].load(std::memory_order_acquire);
            if (where == Held::unsettled) {
                break;
            }
            hand(next, where);
            taken.store(next + 1, std::memory_order_release);
        }
    }

    void hand(std::size_t index, Held where) {
        if (where == Held::inRing) {
            sink.take(std::move(ring[index % ring.size()]));
        } else if (where == Held::ahead) {
            const std::lock_guard aside(aheadLock);
            sink.take(std::move(ahead.extract(index).mapped()));
        }
    }
};

// Lists the folders of the stack and everything under them into `files`: depth first, each
// folder's entries in the file system's order, a subfolder's files right where it stands.
void listInto(FileList& files, FolderStack& stack, ListedFolders& listed,
              const std::stop_token& stop) {
    while (!stack.empty() && !stop.stop_requested()) {
        Frame& top = stack.top();
        if (top.done()) {
            stack.pop();
            continue;
        }
        const char* name = top.names.data() + top.entries[top.next].first;
        const int fd = dirfd(top.dir.get());
        const unsigned char type = entryType(fd, name, top.entries[top.next++].second);
        if (type == DT_REG) {
            files.addFile(top.folder, name);
        } else if (type == DT_DIR && !isPackage(name)) {
            if (auto sub = readFolder(::openat(fd, name, kFolderFlags | O_NOFOLLOW), listed)) {
                sub->folder = files.addFolder(top.folder, name);
                stack.push(std::move(*sub));
            }
        }
    }
}

// A listing is shared out between threads: the calling thread lists the first folders, breadth
// first, until there are enough pieces; the folders still unlisted then are listed apart, in
// parallel, each depth first; last, every piece is put in its place, so that the list is the
// one a single depth-first walk gives. (A folder reached twice, through a bind mount, is listed
// at whichever place is reached first.)
class SharedListing {
public:
    SharedListing(Frame root, ListedFolders& listed, const std::stop_token& stop)
        : stop_(stop), listed_(listed) {
        // Never more than kFirstFolders: the entries keep pointers into the frames.
        first_.reserve(kFirstFolders);
        first_.push_back({std::move(root), {}});
        enter(0);
        while (!pending_.empty() && pending_.size() < kEnoughParts &&
               first_.size() < kFirstFolders && !stop_.stop_requested()) {
            const auto [folder, entry] = pending_.front();
            pending_.pop_front();
            listFirst(folder, entry);
        }
        for (const auto& [folder, entry] : pending_) {
            first_[folder].entries[entry].part = parts_.size();
            parts_.push_back({folder, first_[folder].entries[entry].name, std::nullopt});
        }
    }

    // Lists the pieces left, on up to kListingThreads threads.
    void listParts() {
        if (parts_.empty()) {
            return;
        }
        const std::size_t helpers = std::min(kListingThreads, parts_.size()) - 1;
        std::vector<std::jthread> threads;
        try {
            for (std::size_t i = 0; i < helpers; ++i) {
                threads.emplace_back([this] { takeParts(); });
            }
        } catch (const std::system_error&) {
            // Fewer threads: those running share the pieces anyway.
        }
        takeParts();
    }

    // Puts everything listed into `files`, in order.
    void join(FileList& files) const { join(files, 0, 0); }

private:
    // Folders listed first, and threads listing the rest: enough pieces to keep the threads
    // busy, few enough folders held open.
    static constexpr std::size_t kFirstFolders = 32;
    static constexpr std::size_t kListingThreads = 8;
    static constexpr std::size_t kEnoughParts = 4 * kListingThreads;
    static constexpr std::size_t kNoPart = SIZE_MAX;

    struct Entry {
        const char* name;
        bool isFolder;
        std::size_t folder = 0;     // a folder listed first: its index in first_
        std::size_t part = kNoPart; // a folder listed apart: its index in parts_
    };
    struct FirstFolder {
        Frame frame;
        std::vector<Entry> entries; // its files and folders, in order
    };
    struct Part {
        std::size_t parent; // in first_
        const char* name;
        std::optional<FileList> files; // absent when the folder cannot be read
    };

    // Takes the entries of the folder first_[folder]; its folders wait to be listed.
    void enter(std::size_t folder) {
        FirstFolder& first = first_[folder];
        const int fd = dirfd(first.frame.dir.get());
        for (const auto& [offset, knownType] : first.frame.entries) {
            if (stop_.stop_requested()) {
                return;
            }
            const char* name = first.frame.names.data() + offset;
            const unsigned char type = entryType(fd, name, knownType);
            if (type == DT_REG) {
                first.entries.push_back({name, false});
            } else if (type == DT_DIR && !isPackage(name)) {
                first.entries.push_back({name, true});
                pending_.emplace_back(folder, first.entries.size() - 1);
            }
        }
    }

    void listFirst(std::size_t folder, std::size_t entry) {
        const char* name = first_[folder].entries[entry].name;
        auto frame = readFolder(open(folder, name), listed_);
        if (!frame) {
            return;
        }
        first_[folder].entries[entry].folder = first_.size();
        first_.push_back({std::move(*frame), {}});
        enter(first_.size() - 1);
    }

    int open(std::size_t folder, const char* name) const {
        return ::openat(dirfd(first_[folder].frame.dir.get()), name, kFolderFlags | O_NOFOLLOW);
    }

    void takeParts() {
        for (std::size_t index = nextPart_++; index < parts_.size() && !stop_.stop_requested();
             index = nextPart_++) {
            Part& part = parts_[index];
            if (auto frame = readFolder(open(part.parent, part.name), listed_)) {
                FolderStack stack;
                stack.push(std::move(*frame));
                // A piece too large to hold ends where it is.
                try {
                    listInto(part.files.emplace(), stack, listed_, stop_);
                } catch (const std::length_error&) {
                    // What was listed stays.
                }
            }
        }
    }

    void join(FileList& files, FileList::Index into, std::size_t folder) const {
        for (const Entry& entry : first_[folder].entries) {
            if (!entry.isFolder) {
                files.addFile(into, entry.name);
            } else if (entry.part != kNoPart) {
                if (const auto& part = parts_[entry.part].files) {
                    files.append(into, entry.name, *part);
                }
            } else if (entry.folder != 0) {
                join(files, files.addFolder(into, entry.name), entry.folder);
            }
        }
    }

    const std::stop_token& stop_;
    ListedFolders& listed_;
    std::vector<FirstFolder> first_;
    std::deque<std::pair<std::size_t, std::size_t>> pending_; // folder, entry
    std::vector<Part> parts_;
    std::atomic<std::size_t> nextPart_{0};
};

// Enough to keep any disk busy; a larger request would only cost threads.
constexpr int kMaxWorkers = 256;

} // namespace

FileList listFiles(const std::filesystem::path& folder, std::stop_token stop) {
    FileList files(folder);
    ListedFolders listed;
    auto root = readFolder(::open(folder.c_str(), kFolderFlags), listed);
    if (!root) {
        return files;
    }
    SharedListing listing(std::move(*root), listed, stop);
    listing.listParts();
    // A listing too large to hold ends where it is.
    try {
        listing.join(files);
    } catch (const std::length_error&) {
        // The files listed so far stay.
    }
    return files;
}

Result scan(const FileList& files, int concurrency, const Progress& progress, std::stop_token stop,
            std::span<const MediaRecord> previous, const RecordObserver& observe) {
    const int root = files.empty() ? -1 : ::open(files.root().c_str(), kFolderFlags);
    Work work(files, root, progress, std::move(stop), previous, observe);
    const auto needed = std::max<std::size_t>(files.size(), 1);
    const int workers = int(std::min<std::size_t>(std::clamp(concurrency, 1, kMaxWorkers), needed));
    {
        std::vector<std::jthread> threads;
        try {
            for (int i = 0; i < workers; ++i) {
                threads.emplace_back([&work] { work.run(); });
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked: those running share the whole list anyway.
            if (threads.empty()) {
                work.run();
            }
        }
    }
    if (root >= 0) {
        ::close(root);
    }
    Result result{{}, false, work.skipped, work.failed};
    work.finish(result);
    return result;
}

} // namespace tarnvik::LibraryScanner
