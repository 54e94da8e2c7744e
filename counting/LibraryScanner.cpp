#include "LibraryScanner.h"

#include "MetadataReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <set>
#include <span>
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
                                FolderOpener& folders, TextScratch& texts) {
    const std::string_view name = files.name(index);
    try {
        const FileByteSource source(folders.open(files.folder(index)), name.data());
        return kind == MetadataReader::Kind::image
                   ? MetadataReader::readImage(source, name, &texts)
                   : MetadataReader::readMovie(source, name, &texts);
    } catch (const std::exception&) {
        // Out of memory on one odd file costs that file, not the scan.
        return std::nullopt;
    }
}

// The records of one scan, taken in listing order. Each identical to the previous scan's record
// at its place is referred to, not copied: a rescan holds only what changed, and that of an
// unchanged library nothing at all. A file added, removed or newly failing shifts the places,
// so a record that differs is also looked for a little further on.
class RecordSink {
public:
    // Throws std::bad_alloc, before any record is read, when `room` records cannot be held. The
    // room is reserved, not filled: only the pages that records are written to take memory.
    RecordSink(const RecordBlock* previous, std::size_t room, const RecordObserver& observe)
        : next_(previous ? previous->begin() : RecordBlock::Iterator()),
          last_(previous ? previous->end() : RecordBlock::Iterator()),
          previousSize_(previous ? previous->size() : 0), observe_(observe) {
        records_.reserve(room);
    }

    // A record goes to the observer where it stays: as nothing outgrows the room, the list
    // never moves.
    void take(MediaRecord&& record) {
        if (const MediaRecord* before = find(record)) {
            records_.refer(*before);
            ++referred_;
            observe(*before);
            return;
        }
        // A record that changed mostly keeps the texts of the one it replaces.
        observe(next_ != last_ ? records_.add(record, *next_) : records_.add(record));
    }

    // Moves the records into `result`, or tells it that they are the previous ones.
    void finish(Result& result) {
        result.matchesPrevious = referred_ == previousSize_ && records_.size() == referred_;
        if (!result.matchesPrevious) {
            result.records = std::move(records_);
        }
    }

private:
    // The previous record equal to `record` at the place it was expected or a few further on,
    // which places the next one after it; null when there is none.
    const MediaRecord* find(const MediaRecord& record) {
        constexpr int lookAhead = 8;
        auto at = next_;
        for (int step = 0; step <= lookAhead && at != last_; ++step, ++at) {
            if (identical(*at, record)) {
                next_ = std::next(at);
                return &*at;
            }
        }
        return nullptr;
    }

    void observe(const MediaRecord& record) const {
        if (observe_) {
            observe_(record);
        }
    }

    RecordBlock::Iterator next_;
    RecordBlock::Iterator last_;
    std::size_t previousSize_;
    const RecordObserver& observe_;
    std::size_t referred_ = 0;
    RecordBlock records_;
};

// Where the record of a file waits for the sink.
enum class Held : std::uint8_t { unsettled, nothing, inRing };

// A piece of the list being read: the files [first, first + count) of `files`, whose folder 0
// is `name` within the open folder `parent`, or `parent` itself when there is no name.
struct Segment {
    const FileList* files = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    int parent = -1;
    const char* name = nullptr;
    std::size_t start = 0;                     // its first file's place in the list
    std::unique_ptr<std::atomic<Held>[]> held; // per file: where its record waits
};

// The finished counter of a scan whose length may not be known yet: its counts wait until it
// is, so that each goes out once, with the length known.
class Finished {
public:
    // The new count, when it may go out now.
    std::optional<std::int64_t> increment() {
        std::lock_guard guard(lock_);
        ++value_;
        return open_ ? std::optional(value_) : std::nullopt;
    }
    // Lets the counts go out; gives those reached so far, which have waited.
    std::int64_t open() {
        std::lock_guard guard(lock_);
        open_ = true;
        return value_;
    }

private:
    std::mutex lock_;
    std::int64_t value_ = 0;
    bool open_ = false;
};

// What the workers of one scan share. The list comes in pieces, in order, while the workers
// read those handed over already. A file's record waits only until every file before it is
// settled (read, failed or skipped by its name), and then goes to the sink, so that records are
// neither moved between lists nor held longer than the workers are apart. Nothing is set up
// per file beforehand but a mark, so the workers start at once.
struct Work {
    // Records wait in a ring of this many, by file: no worker reads further ahead of the sink,
    // so that however slow the sink or one file, the records waiting never take more.
    static constexpr std::size_t kRing = 4096;

    Work(std::vector<Segment> pieces, std::size_t ringSize, const Progress& report,
         const Listed& whenListed, std::stop_token stopToken, const RecordBlock* previousRecords,
         const RecordObserver& observer)
        : segments(std::move(pieces)), ready(segments.size()), progress(report), listed(whenListed),
          stop(std::move(stopToken)), previous(previousRecords), observe(observer),
          ring(std::min(ringSize, kRing)) {}

    std::vector<Segment> segments; // their files set before they are handed over
    std::vector<bool> ready;       // guarded by listLock
    const Progress& progress;
    const Listed& listed;
    std::stop_token stop;
    const RecordBlock* previous;
    const RecordObserver& observe;
    // The pieces handed over, and their files: the first `listedFiles` of the list are known.
    std::mutex listLock; // guards the writes of the three below
    std::condition_variable_any moreListed;
    std::atomic<std::size_t> handedOver{0};
    std::atomic<std::size_t> listedFiles{0};
    std::atomic<bool> whole{false};
    std::atomic<bool> failed{false}; // memory ran out outside any one file
    std::exception_ptr failure;
    // The holder of sinkLock takes settled files in order, and publishes how many in `taken`:
    // the ring's place of file i is free once i - kRing is taken. A record's texts wait in
    // its place too, until the sink has copied them.
    struct Place {
        MediaRecord record;
        TextScratch texts;
    };
    std::vector<Place> ring;
    std::atomic<std::size_t> taken{0};
    std::atomic<int> waiting{0};      // workers waiting in waitForMore
    std::mutex sinkLock;              // guards sink, and the writes of `taken`
    std::optional<RecordSink> sink;   // made once the list's length is known
    std::atomic<bool> sinking{false}; // sink is made
    std::size_t takenSegment = 0;     // the piece of the file `taken`; guarded by sinkLock
    Counter nextIndex;
    Finished finished;
    std::mutex countsLock;
    std::int64_t skipped = 0;
    std::int64_t failedFiles = 0;

    // Hands over the pieces whose files are known from the start.
    void start() {
        handOverMarked([this] {
            for (std::size_t index = 0; index < segments.size(); ++index) {
                ready[index] = segments[index].files != nullptr;
            }
        });
    }

    // Hands over piece `index`, whose files are set now.
    void handOver(std::size_t index) {
        handOverMarked([this, index] { ready[index] = true; });
    }

    void run() {
        Reader reader;
        std::int64_t localSkipped = 0;
        std::int64_t localFailed = 0;
        while (!stopped()) {
            // Read first: once the sink is made, the list is whole and its length final.
            const bool known = sinking.load(std::memory_order_acquire);
            const std::size_t limit = takeLimit();
            const auto next = nextIndex.takeBelow(std::int64_t(limit));
            if (!next && known && limit == listedFiles.load(std::memory_order_acquire)) {
                break;
            }
            if (!next) {
                waitForMore(limit);
                continue;
            }
            const auto index = std::size_t(*next);
            Segment& piece = segmentOf(index);
            const std::size_t file = piece.first + (index - piece.start);
            const auto kind = MetadataReader::kindOfName(piece.files->name(file));
            // Its place in the ring is free: the record that had it was taken.
            TextScratch& texts = ring[index % ring.size()].texts;
            texts.clear();
            std::optional<MediaRecord> record =
                kind == MetadataReader::Kind::other
                    ? std::nullopt
                    : read(*piece.files, file, kind, reader.folders(piece), texts);
            if (kind == MetadataReader::Kind::other) {
                ++localSkipped;
            } else if (!record) {
                ++localFailed;
            }
            settle(index, piece.held[index - piece.start], std::move(record));
            if (const auto count = finished.increment(); count && progress) {
                progress(*count);
            }
        }
        std::lock_guard guard(countsLock);
        skipped += localSkipped;
        failedFiles += localFailed;
    }

    // Takes whatever the workers left; the records of a stopped scan's unread files are
    // missing.
    void finish(Result& result) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (!sink) {
            sink.emplace(previous, listedFiles.load(), observe);
        }
        for (std::size_t index = taken; index < listedFiles; ++index) {
            hand(index, markOf(index).load(std::memory_order_acquire));
        }
        sink->finish(result);
        result.skipped = skipped;
        result.failed = failedFiles;
    }

private:
    // One worker's way into the folders of the piece it reads.
    class Reader {
    public:
        Reader() = default;
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ~Reader() { leave(); }

        FolderOpener& folders(const Segment& piece) {
            if (&piece != piece_) {
                leave();
                piece_ = &piece;
                root_ = piece.name ? ::openat(piece.parent, piece.name, kFolderFlags | O_NOFOLLOW)
                                   : piece.parent;
                folders_.emplace(*piece.files, root_);
            }
            return *folders_;
        }

    private:
        void leave() {
            folders_.reset();
            if (piece_ && piece_->name && root_ >= 0) {
                ::close(root_);
            }
        }

        const Segment* piece_ = nullptr;
        int root_ = -1;
        std::optional<FolderOpener> folders_;
    };

    // Marks pieces ready; each goes to the workers once all those before it have. The call
    // that makes the list whole lets the records and the counts out. Never throws.
    template <typename Mark> void handOverMarked(Mark mark) {
        bool madeWhole = false;
        {
            const std::lock_guard guard(listLock);
            mark();
            std::size_t count = handedOver.load(std::memory_order_relaxed);
            std::size_t files = listedFiles.load(std::memory_order_relaxed);
            try {
                for (; count < segments.size() && ready[count]; ++count) {
                    Segment& piece = segments[count];
                    piece.held = std::make_unique<std::atomic<Held>[]>(piece.count);
                    piece.start = files;
                    files += piece.count;
                }
            } catch (const std::bad_alloc&) {
                fail();
            }
            handedOver.store(count, std::memory_order_release);
            listedFiles.store(files, std::memory_order_release);
            madeWhole = count == segments.size() && !whole.load(std::memory_order_relaxed);
            whole.store(count == segments.size(), std::memory_order_release);
        }
        moreListed.notify_all();
        if (madeWhole && !failed) {
            complete();
        }
    }

    bool stopped() const { return stop.stop_requested() || failed.load(std::memory_order_relaxed); }

    void fail() {
        failure = std::current_exception();
        failed = true;
    }

    // How far the workers may take files: as far as the list is known, and no further than the
    // ring holds their records beyond those the sink has taken (none before it is made).
    std::size_t takeLimit() const {
        return std::min(listedFiles.load(std::memory_order_acquire),
                        taken.load(std::memory_order_seq_cst) + ring.size());
    }

    // Until the workers may take more files than `limit`, or none will come.
    void waitForMore(std::size_t limit) {
        std::unique_lock guard(listLock);
        waiting.fetch_add(1, std::memory_order_seq_cst);
        moreListed.wait(guard, stop, [&] {
            return failed.load() || takeLimit() > limit ||
                   (sinking.load() && limit == listedFiles.load());
        });
        waiting.fetch_sub(1, std::memory_order_relaxed);
    }

    // The list's length is known: the records may go to the sink, and the counts out.
    void complete() {
        try {
            const std::lock_guard guard(sinkLock);
            sink.emplace(previous, listedFiles.load(), observe);
            // Under listLock, so that no worker about to wait misses it.
            const std::lock_guard waiting(listLock);
            sinking.store(true, std::memory_order_release);
        } catch (const std::bad_alloc&) {
            {
                const std::lock_guard guard(listLock);
                fail();
            }
            moreListed.notify_all();
            return;
        }
        moreListed.notify_all();
        if (listed) {
            listed(std::int64_t(listedFiles.load()));
        }
        const std::int64_t reached = finished.open();
        for (std::int64_t count = 1; progress && count <= reached; ++count) {
            progress(count);
        }
        // The records read while the list grew have waited for the sink, and the workers with
        // them.
        drain();
    }

    // The piece holding file `index`, among those handed over.
    Segment& segmentOf(std::size_t index) {
        const auto end =
            segments.begin() + std::ptrdiff_t(handedOver.load(std::memory_order_acquire));
        return *(
            std::upper_bound(segments.begin(), end, index,
                             [](std::size_t i, const Segment& piece) { return i < piece.start; }) -
            1);
    }

    // The mark of file `index`, at or after the one `taken`.
    std::atomic<Held>& markOf(std::size_t index) {
        Segment* piece = &segments[takenSegment];
        while (index >= piece->start + piece->count) {
            piece = &segments[++takenSegment];
        }
        return piece->held[index - piece->start];
    }

    // Whoever finds the sink free hands it what has settled in order: no worker waits for
    // another, and the end of the scan takes whatever is left.
    void settle(std::size_t index, std::atomic<Held>& mark, std::optional<MediaRecord>&& record) {
        // A file taken is within the ring's reach of those the sink has taken.
        if (record) {
            ring[index % ring.size()].record = std::move(*record);
        }
        mark.store(record ? Held::inRing : Held::nothing, std::memory_order_seq_cst);
        drain();
    }

    // A worker that settles the next file just as the sink's holder looked at it finds the sink
    // taken and leaves it; so the holder looks again once it has let go, and no settled file
    // waits, with the workers held back behind it, for a later one.
    void drain() {
        bool advanced = false;
        for (;;) {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            std::unique_lock guard(sinkLock, std::try_to_lock);
            if (!guard || !sinking.load(std::memory_order_acquire)) {
                break;
            }
            const std::size_t known = listedFiles.load(std::memory_order_acquire);
            std::size_t next = taken.load(std::memory_order_relaxed);
            std::atomic<Held>* unsettled = nullptr;
            for (; next < known; ++next) {
                std::atomic<Held>& mark = markOf(next);
                const Held where = mark.load(std::memory_order_acquire);
                if (where == Held::unsettled) {
                    unsettled = &mark;
                    break;
                }
                hand(next, where);
                taken.store(next + 1, std::memory_order_seq_cst);
                advanced = true;
            }
            guard.unlock();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!unsettled || unsettled->load(std::memory_order_seq_cst) == Held::unsettled) {
                break;
            }
        }
        if (advanced && waiting.load(std::memory_order_seq_cst) > 0) {
            // Taken under listLock, so that no worker about to wait misses it.
            { const std::lock_guard guard(listLock); }
            moreListed.notify_all();
        }
    }

    void hand(std::size_t index, Held where) {
        if (where == Held::inRing) {
            sink->take(std::move(ring[index % ring.size()].record));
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
        first_.push_back({std::move(root), {}, FileList()});
        enter(0);
        while (!pending_.empty() && pending_.size() < kEnoughParts &&
               first_.size() < kFirstFolders && !stop_.stop_requested()) {
            const auto [folder, entry] = pending_.front();
            pending_.pop_front();
            listFirst(folder, entry);
        }
        for (const auto& [folder, entry] : pending_) {
            first_[folder].entries[entry].part = kWaiting;
        }
        numberParts(0);
    }

    // Lists the pieces left, on up to kListingThreads threads, in the order of the walk; each
    // piece listed (or found unreadable) goes to `done`, from the thread that listed it.
    void listParts(const std::function<void(std::size_t part)>& done = {}) {
        if (parts_.empty()) {
            return;
        }
        const std::size_t helpers = std::min(kListingThreads, parts_.size()) - 1;
        std::vector<std::jthread> threads;
        try {
            for (std::size_t i = 0; i < helpers; ++i) {
                threads.emplace_back([this, &done] { takeParts(done); });
            }
        } catch (const std::system_error&) {
            // Fewer threads: those running share the pieces anyway.
        }
        takeParts(done);
    }

    // The list in pieces, in its order: the files of a folder listed first between two of its
    // folders, and each piece listed apart, whose files are known once `listParts` hands it on.
    std::vector<Segment> segments() {
        std::vector<Segment> out;
        segments(out, 0);
        return out;
    }

    // The files of a piece listed apart, once it is listed; none when it could not be read.
    std::size_t segmentOf(std::size_t part) const { return parts_[part].segment; }
    const FileList* filesOf(std::size_t part) const {
        const auto& files = parts_[part].files;
        return files ? &*files : nullptr;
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
    static constexpr std::size_t kWaiting = SIZE_MAX - 1; // to be listed apart

    struct Entry {
        const char* name;
        bool isFolder;
        std::size_t folder = 0;     // a folder listed first: its index in first_
        std::size_t part = kNoPart; // a folder listed apart: its index in parts_
    };
    struct FirstFolder {
        Frame frame;
        std::vector<Entry> entries; // its files and folders, in order
        FileList files;             // its files alone, for reading
    };
    struct Part {
        std::size_t parent; // in first_
        const char* name;
        std::optional<FileList> files; // absent when the folder cannot be read
        std::size_t segment = 0;       // its place in segments()
    };

    // Numbers the folders waiting to be listed apart in the order of the walk.
    void numberParts(std::size_t folder) {
        for (Entry& entry : first_[folder].entries) {
            if (entry.part == kWaiting) {
                entry.part = parts_.size();
                parts_.push_back({folder, entry.name, std::nullopt});
            } else if (entry.isFolder && entry.folder != 0) {
                numberParts(entry.folder);
            }
        }
    }

    void segments(std::vector<Segment>& out, std::size_t folder) {
        const FirstFolder& first = first_[folder];
        const int fd = dirfd(first.frame.dir.get());
        std::size_t file = 0;
        for (const Entry& entry : first.entries) {
            if (!entry.isFolder) {
                // Files in a row make one piece.
                if (out.empty() || out.back().files != &first.files ||
                    out.back().first + out.back().count != file) {
                    out.push_back({&first.files, file, 0, fd, nullptr, 0, nullptr});
                }
                ++out.back().count;
                ++file;
            } else if (entry.part != kNoPart) {
                parts_[entry.part].segment = out.size();
                out.push_back({nullptr, 0, 0, fd, entry.name, 0, nullptr});
            } else if (entry.folder != 0) {
                segments(out, entry.folder);
            }
        }
    }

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
                first.files.addFile(0, name);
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
        first_.push_back({std::move(*frame), {}, FileList()});
        enter(first_.size() - 1);
    }

    int open(std::size_t folder, const char* name) const {
        return ::openat(dirfd(first_[folder].frame.dir.get()), name, kFolderFlags | O_NOFOLLOW);
    }

    void takeParts(const std::function<void(std::size_t part)>& done) {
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
            if (done) {
                done(index);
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

// Runs the workers, max(concurrency, 1) of them but no more than `needed`, to their end.
void runWorkers(Work& work, int concurrency, std::size_t needed) {
    const int workers = int(std::min<std::size_t>(std::clamp(concurrency, 1, kMaxWorkers),
                                                  std::max<std::size_t>(needed, 1)));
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
            const RecordBlock* previous, const RecordObserver& observe) {
    const int root = files.empty() ? -1 : ::open(files.root().c_str(), kFolderFlags);
    std::vector<Segment> whole(1);
    whole[0] = {&files, 0, files.size(), root, nullptr, 0, nullptr};
    const Listed none;
    Work work(std::move(whole), files.size(), progress, none, std::move(stop), previous, observe);
    work.start();
    runWorkers(work, concurrency, files.size());
    if (root >= 0) {
        ::close(root);
    }
    Result result;
    work.finish(result);
    return result;
}

Result scanFolder(const std::filesystem::path& folder, int concurrency, const Progress& progress,
                  const Listed& listed, std::stop_token stop, const RecordBlock* previous,
                  const RecordObserver& observe) {
    ListedFolders folders;
    auto root = readFolder(::open(folder.c_str(), kFolderFlags), folders);
    if (!root) {
        if (listed) {
            listed(0);
        }
        return {};
    }
    SharedListing listing(std::move(*root), folders, stop);
    Work work(listing.segments(), Work::kRing, progress, listed, stop, previous, observe);
    // The files of the folders listed first are known; the pieces listed apart follow.
    work.start();
    {
        const std::jthread lister([&] {
            listing.listParts([&](std::size_t part) {
                Segment& piece = work.segments[listing.segmentOf(part)];
                piece.files = listing.filesOf(part);
                piece.count = piece.files ? piece.files->size() : 0;
                work.handOver(listing.segmentOf(part));
            });
        });
        runWorkers(work, concurrency, SIZE_MAX);
    }
    Result result;
    work.finish(result);
    return result;
}

} // namespace tarnvik::LibraryScanner
