#include "LibraryScanner.h"

#include "ImageBytes.h"
#include "MetadataReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tarnvik;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// Removes `name` within the open folder `parent` and everything under it, through folder
// descriptors, so that trees deeper than any path the system accepts go as well.
void removeTree(int parent, const char* name) {
    ::fchmodat(parent, name, 0700, 0);
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    for (const std::string& entry : names) {
        removeTree(fd, entry.c_str());
    }
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestrana-scan-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { removeTree(AT_FDCWD, root_.c_str()); }
    const fs::path& root() const { return root_; }

    fs::path write(const fs::path& relative, std::string_view bytes) const {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

private:
    fs::path root_;
};

// A JPEG whose Exif block has only a Make.
std::string jpeg(const std::string& make) {
    using namespace imagebytes;
    return imagebytes::jpeg({exifSegment(tiff({ascii(0x010F, make)}))});
}

std::vector<std::string> relativeTo(const fs::path& root, const FileList& files) {
    std::vector<std::string> out;
    for (std::size_t file = 0; file < files.size(); ++file) {
        out.push_back(files.path(file).lexically_relative(root).string());
    }
    return out;
}

void writeAt(int folder, const char* name, std::string_view bytes) {
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// Lists `root` as a user without special rights: as the user "nobody" when the tests run as
// root, who may read and search every folder. Absent when that user cannot be taken on.
std::optional<std::vector<std::string>> listUnprivileged(const fs::path& root) {
    if (::geteuid() != 0) {
        return relativeTo(root, LibraryScanner::listFiles(root));
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        constexpr id_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
            ::access(root.c_str(), R_OK | X_OK) != 0) {
            ::_exit(2);
        }
        for (const std::string& file : relativeTo(root, LibraryScanner::listFiles(root))) {
            [[maybe_unused]] const auto written =
                ::write(channel[1], file.c_str(), file.size() + 1);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string names;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        names.append(buffer, std::size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> files;
    for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
        files.emplace_back(names.c_str() + start);
    }
    return files;
}

// --- Listing ---------------------------------------------------------------------------------

TEST(LibraryScannerList, keepsTheRegularFilesOutsideHiddenEntriesPackagesAndLinks) {
    TempFolder folder;
    const std::string nonUtf8 = "\xFF\xFE caf\xE9.jpg";
    for (const char* file : {"a.jpg", "notes.txt", ".DS_Store", ".hidden/h.jpg", "sub/b.jpg",
                             "sub/deeper/c.mov", "Library.photoslibrary/originals/p.jpg",
                             "Tool.APP/x.jpg", "Scan.kestrana/document.json", "zero.jpg"}) {
        folder.write(file, "x");
    }
    folder.write(nonUtf8, "x");
    const fs::path& root = folder.root();
    fs::create_directory_symlink("..", root / "sub/loop");
    fs::create_directory_symlink(root, root / "sub/deeper/back");
    fs::create_symlink("self", root / "self");
    fs::create_symlink("a.jpg", root / "link.jpg");
    ASSERT_EQ(::mkfifo((root / "pipe.jpg").c_str(), 0600), 0);
    folder.write("locked/secret.jpg", "x");
    fs::permissions(root / "locked", fs::perms::none);
    // Root reads every folder whatever its permissions.
    const bool lockedReadable = ::access((root / "locked").c_str(), R_OK | X_OK) == 0;

    const auto files = relativeTo(root, LibraryScanner::listFiles(root));

    std::vector<std::string> expected{"a.jpg",    "notes.txt", "sub/b.jpg", "sub/deeper/c.mov",
                                      "zero.jpg", nonUtf8};
    if (lockedReadable) {
        expected.push_back("locked/secret.jpg");
    }
    EXPECT_THAT(files, UnorderedElementsAreArray(expected));
    // Depth first: a subfolder's files stand together.
    const auto b = std::find(files.begin(), files.end(), "sub/b.jpg");
    const auto c = std::find(files.begin(), files.end(), "sub/deeper/c.mov");
    EXPECT_EQ(std::abs(b - c), 1);
}

TEST(LibraryScannerList, theChosenFolderIsAlwaysEntered) {
    TempFolder folder;
    folder.write("Pictures.photoslibrary/originals/A/p.heic", "x");
    folder.write(".hidden-root/q.jpg", "x");
    fs::create_directory_symlink(folder.root() / "Pictures.photoslibrary", folder.root() / "lib");
    const fs::path package = folder.root() / "Pictures.photoslibrary";
    EXPECT_THAT(relativeTo(package, LibraryScanner::listFiles(package)),
                ElementsAre("originals/A/p.heic"));
    EXPECT_THAT(relativeTo(folder.root() / "lib", LibraryScanner::listFiles(folder.root() / "lib")),
                ElementsAre("originals/A/p.heic"));
    EXPECT_EQ(LibraryScanner::listFiles(folder.root() / ".hidden-root").size(), 1u);
    EXPECT_TRUE(LibraryScanner::listFiles(folder.root() / "missing").empty());
    EXPECT_TRUE(LibraryScanner::listFiles(folder.write("file.jpg", "x")).empty());
}

TEST(LibraryScannerList, leavesOutTheItemsOfAFolderThatCannotBeSearched) {
    TempFolder folder;
    folder.write("open/a.jpg", "x");
    folder.write("listOnly/b.jpg", "x");
    folder.write("listOnly/c.mov", "x");
    folder.write("listOnly/inner/d.jpg", "x");
    const fs::perms everyone = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    for (const char* name : {"", "open"}) {
        fs::permissions(folder.root() / name, everyone);
    }
    // Its names can be read, but not the attributes of what they name.
    fs::permissions(folder.root() / "listOnly",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const auto files = listUnprivileged(folder.root());
    if (!files) {
        GTEST_SKIP() << "cannot list as a user without special rights (the user nobody, 65534, "
                        "must be able to reach "
                     << folder.root() << ")";
    }
    EXPECT_THAT(*files, ElementsAre("open/a.jpg"));
}

// What one depth-first walk over the folders lists, entries in the file system's order.
void walk(const fs::path& folder, const fs::path& relative, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            walk(folder / entry->d_name, relative / entry->d_name, out);
        } else {
            out.push_back((relative / entry->d_name).string());
        }
    }
    ::closedir(dir);
}

// Many folders at several depths: the listing is shared out between threads, and its pieces
// must come back in the order of one walk.
TEST(LibraryScannerList, aListingSharedOutKeepsTheOrderOfOneWalk) {
    TempFolder folder;
    for (int i = 0; i < 60; ++i) {
        const std::string top = "top" + std::to_string(i);
        folder.write("file" + std::to_string(i) + ".jpg", "x");
        for (const std::string& name : {top + "/a.jpg", top + "/inner/b.jpg", top + "/inner/c.mov",
                                        top + "/d.jpg", top + "/inner/deeper/e.jpg"}) {
            folder.write(name, "x");
        }
    }
    std::vector<std::string> expected;
    walk(folder.root(), {}, expected);
    ASSERT_EQ(expected.size(), 360u);
    EXPECT_EQ(relativeTo(folder.root(), LibraryScanner::listFiles(folder.root())), expected);
}

TEST(LibraryScannerList, folderChainsDeeperThanAnyPathAreListedAndReadWhole) {
    TempFolder folder;
    // Long names make the paths far longer than PATH_MAX; many levels make the walk close and
    // reopen the folders it goes back up to.
    constexpr int kDepth = 300;
    const std::string photo = jpeg("Deep");
    int expected = 0;
    int level = ::open(folder.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < kDepth; ++depth) {
        writeAt(level, ("p" + std::to_string(depth) + ".jpg").c_str(), photo);
        ++expected;
        if (depth % 7 == 0) {
            ASSERT_EQ(::mkdirat(level, "side", 0755), 0);
            const int side = ::openat(level, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            writeAt(side, "s.jpg", photo);
            ::close(side);
            ++expected;
        }
        const std::string name = "level-" + std::to_string(depth) + "-of-a-long-chain";
        ASSERT_EQ(::mkdirat(level, name.c_str(), 0755), 0);
        const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(level);
        level = next;
        ASSERT_GE(level, 0);
    }
    writeAt(level, "bottom.mov", "not a movie");
    ++expected;
    ::close(level);

    const FileList files = LibraryScanner::listFiles(folder.root());
    ASSERT_EQ(files.size(), std::size_t(expected));
    std::size_t longest = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        longest = std::max(longest, files.path(file).native().size());
    }
    EXPECT_GT(longest, std::size_t(PATH_MAX));
    const auto result = LibraryScanner::scan(files, 8);
    EXPECT_EQ(result.failed, 0);
    ASSERT_EQ(result.records.size(), std::size_t(expected));
    for (const MediaRecord& record : result.records) {
        EXPECT_EQ(record.make, record.isVideo() ? "" : "Deep") << record.fileName;
    }
}

// --- Scanning --------------------------------------------------------------------------------

struct ProgressLog {
    std::mutex lock;
    std::vector<std::int64_t> values;
    LibraryScanner::Progress function() {
        return [this](std::int64_t value) {
            std::lock_guard guard(lock);
            values.push_back(value);
        };
    }
    std::vector<std::int64_t> sorted() {
        std::sort(values.begin(), values.end());
        return values;
    }
};

std::vector<std::int64_t> oneTo(std::int64_t count) {
    std::vector<std::int64_t> values(std::size_t(count), 0);
    for (std::int64_t i = 0; i < count; ++i) {
        values[std::size_t(i)] = i + 1;
    }
    return values;
}

TEST(LibraryScannerScan, countsEveryFileInExactlyOnePlace) {
    TempFolder folder;
    folder.write("\xFF\xFE.jpg", jpeg("TestCam"));
    folder.write("notes.txt", "hello");
    folder.write("zero.jpg", "");
    folder.write("broken.jpg", "not a picture");
    folder.write("clip.mov", "not a movie either");
    folder.write("vanished.heic", jpeg("Gone"));
    const FileList files = LibraryScanner::listFiles(folder.root());
    fs::remove(folder.root() / "vanished.heic");
    ProgressLog progress;
    const auto result = LibraryScanner::scan(files, 3, progress.function());
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(progress.sorted(), oneTo(6));
    std::vector<std::string> names;
    for (const auto& record : result.records) {
        names.emplace_back(record.fileName);
        if (record.isVideo()) {
            EXPECT_EQ(record.mimeType, "video/quicktime");
            EXPECT_EQ(record.make, "");
        } else {
            EXPECT_EQ(record.make, "TestCam");
        }
    }
    EXPECT_THAT(names, UnorderedElementsAreArray({"\xFF\xFE.jpg", "clip.mov"}));
}

TEST(LibraryScannerScan, aFileThatBecameAFifoDoesNotStopTheScan) {
    TempFolder folder;
    for (const char* name : {"still.jpg", "other.jpg", "sub/still.jpg"}) {
        folder.write(name, jpeg("Cam"));
    }
    folder.write("clip.mov", "x");
    const FileList files = LibraryScanner::listFiles(folder.root());
    const std::vector<fs::path> swapped{folder.root() / "still.jpg", folder.root() / "clip.mov",
                                        folder.root() / "sub/still.jpg"};
    for (const fs::path& file : swapped) {
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }

    auto scanning = std::async(std::launch::async, [&] { return LibraryScanner::scan(files, 2); });
    if (scanning.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan waits for a writer to open a FIFO";
        // Let the waiting opens through, so that the test can end.
        while (scanning.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            for (const fs::path& file : swapped) {
                if (const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                    ::close(fd);
                }
            }
        }
    }
    const auto result = scanning.get();
    EXPECT_EQ(result.failed, 2);
    std::vector<std::string> found;
    for (const auto& record : result.records) {
        found.push_back(std::string(record.fileName) + " " + std::string(record.mimeType) + " " +
                        std::string(record.make));
    }
    EXPECT_THAT(found, UnorderedElementsAreArray(
                           {"other.jpg image/jpeg Cam", "clip.mov video/quicktime "}));
}

// More files than the scan sets up at once, so that the workers overtake its setup.
TEST(LibraryScannerScan, manyWorkersReportEachCountOnceAndKeepTheListingOrder) {
    constexpr int kFiles = 5000;
    TempFolder folder;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = std::to_string(i);
        if (i % 4 == 3) {
            folder.write(name + ".txt", "");
        } else {
            folder.write(name + ".jpg", i % 8 == 5 ? "broken" : jpeg("Cam" + name));
        }
    }
    const FileList files = LibraryScanner::listFiles(folder.root());
    std::vector<std::string> expected;
    for (std::size_t file = 0; file < files.size(); ++file) {
        const int number = std::stoi(std::string(files.name(file)));
        if (number % 4 != 3 && number % 8 != 5) {
            expected.emplace_back(files.name(file));
        }
    }
    ProgressLog progress;
    const auto result = LibraryScanner::scan(files, 8, progress.function());
    EXPECT_EQ(progress.sorted(), oneTo(kFiles));
    EXPECT_EQ(result.skipped, kFiles / 4);
    EXPECT_EQ(result.failed, kFiles / 8);
    std::vector<std::string> names;
    for (const auto& record : result.records) {
        EXPECT_EQ(record.make, "Cam" + fs::path(record.fileName.view()).stem().string());
        names.emplace_back(record.fileName);
    }
    EXPECT_EQ(names, expected);
}

// The texts that records repeat (makes, types) are held once for the whole scan, however many
// workers read the files.
TEST(LibraryScannerScan, recordsShareTheTextsTheyRepeat) {
    TempFolder folder;
    for (int i = 0; i < 40; ++i) {
        folder.write(std::to_string(i) + ".jpg", jpeg(i % 2 ? "Canon" : "NIKON"));
    }
    const auto result = LibraryScanner::scan(LibraryScanner::listFiles(folder.root()), 8);
    ASSERT_EQ(result.records.size(), 40u);
    std::set<const char*> makes;
    std::set<const char*> types;
    std::set<std::string> names;
    for (const MediaRecord& record : result.records) {
        makes.insert(record.make.data());
        types.insert(record.mimeType.data());
        names.emplace(record.fileName);
    }
    EXPECT_EQ(makes.size(), 2u);
    EXPECT_EQ(types.size(), 1u);
    EXPECT_EQ(names.size(), 40u);
}

TEST(LibraryScannerScan, oneWorkerKeepsTheListingOrder) {
    TempFolder folder;
    for (const char* name : {"c.jpg", "a.jpg", "notes.txt", "b.jpg", "sub/d.jpg"}) {
        folder.write(name, jpeg(name));
    }
    const FileList files = LibraryScanner::listFiles(folder.root());
    std::vector<std::string> expected;
    for (std::size_t file = 0; file < files.size(); ++file) {
        if (files.name(file) != "notes.txt") {
            expected.emplace_back(files.name(file));
        }
    }
    for (int concurrency : {1, 0, -3}) {
        SCOPED_TRACE(concurrency);
        const auto result = LibraryScanner::scan(files, concurrency);
        std::vector<std::string> names;
        for (const auto& record : result.records) {
            names.emplace_back(record.fileName);
        }
        EXPECT_EQ(names, expected);
    }
    // More workers than files, and no files at all.
    EXPECT_EQ(LibraryScanner::scan(files, 64).records.size(), 4u);
    ProgressLog progress;
    const auto empty = LibraryScanner::scan(FileList(folder.root()), 8, progress.function());
    EXPECT_TRUE(empty.records.empty());
    EXPECT_EQ(empty.skipped + empty.failed, 0);
    EXPECT_TRUE(progress.values.empty());
}

std::vector<std::string> describe(const tarnvik::RecordBlock& records) {
    std::vector<std::string> described;
    for (const MediaRecord& record : records) {
        described.push_back(std::string(record.fileName) + " " + std::string(record.make));
    }
    return described;
}

// A rescan given the last scan's records holds no second list when it reads just those, and
// otherwise gives what a scan without them gives, in the listing's order: wherever the first
// difference is, and with files that fail and files skipped by name among the others.
TEST(LibraryScannerScan, aRescanTellsWhetherItReadTheRecordsItWasGiven) {
    using Records = tarnvik::RecordBlock;
    const std::vector<std::pair<const char*, std::function<void(TempFolder&, const Records&)>>>
        changes{
            {"nothing", [](TempFolder&, const Records&) {}},
            {"a camera", [](TempFolder& f, const Records&) { f.write("150.jpg", jpeg("New")); }},
            {"a picture broken",
             [](TempFolder& f, const Records&) { f.write("150.jpg", "not a picture"); }},
            {"a picture added",
             [](TempFolder& f, const Records&) { f.write("new.jpg", jpeg("A")); }},
            {"the first removed",
             [](TempFolder& f, const Records& r) {
                 fs::remove(f.root() / r.front().fileName.view());
             }},
            {"the last removed",
             [](TempFolder& f, const Records& r) {
                 fs::remove(f.root() / r.back().fileName.view());
             }},
            {"all removed",
             [](TempFolder& f, const Records& r) {
                 for (const MediaRecord& record : r) {
                     fs::remove(f.root() / record.fileName.view());
                 }
             }},
        };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        TempFolder folder;
        for (int i = 0; i < 300; ++i) {
            folder.write(std::to_string(i) + ".jpg", jpeg("Cam" + std::to_string(i % 7)));
        }
        folder.write("7.jpg", "not a picture");
        folder.write("notes.txt", "");
        const Records previous =
            LibraryScanner::scan(LibraryScanner::listFiles(folder.root()), 8).records;
        ASSERT_EQ(previous.size(), 299u);
        apply(folder, previous);
        const FileList files = LibraryScanner::listFiles(folder.root());
        const auto fresh = LibraryScanner::scan(files, 1);
        std::vector<const MediaRecord*> observed;
        const auto rescan = LibraryScanner::scan(
            files, 8, {}, {}, &previous,
            [&observed](const MediaRecord& record) { observed.push_back(&record); });
        EXPECT_EQ(rescan.matchesPrevious, std::string_view(change) == "nothing");
        const Records& held = rescan.matchesPrevious ? previous : rescan.records;
        EXPECT_EQ(describe(held), describe(fresh.records));
        // Every record is observed in order, where it stays; a record equal to a previous one
        // is that one, not a copy, even when files before it were added or removed.
        ASSERT_EQ(observed.size(), fresh.records.size());
        std::size_t referred = 0;
        for (std::size_t i = 0; i < observed.size(); ++i) {
            EXPECT_TRUE(observed[i] == &held[i] && *observed[i] == fresh.records[i]) << i;
            referred += observed[i] >= &previous.front() && observed[i] <= &previous.back();
        }
        const bool oneNew =
            std::string_view(change) == "a camera" || std::string_view(change) == "a picture added";
        EXPECT_EQ(referred, fresh.records.size() - oneNew);
        if (std::string_view(change) == "a camera") {
            // The picture changed, not its name, which stays the previous record's.
            const auto at =
                std::find_if(previous.begin(), previous.end(),
                             [](const MediaRecord& r) { return r.fileName == "150.jpg"; });
            const MediaRecord& changed = held[std::size_t(std::distance(previous.begin(), at))];
            EXPECT_EQ(changed.fileName.data(), at->fileName.data());
            EXPECT_EQ(changed.make, "New");
        }
        EXPECT_TRUE(!rescan.matchesPrevious || rescan.records.empty());
        EXPECT_EQ(rescan.failed, fresh.failed);
        EXPECT_EQ(rescan.skipped, 1);
    }
}

// A stopped scan ends after the files its workers were reading, whatever is left to read.
TEST(LibraryScannerScan, stopsWhenAsked) {
    TempFolder folder;
    for (int i = 0; i < 200; ++i) {
        folder.write(std::to_string(i) + ".jpg", jpeg("Cam"));
    }
    const FileList files = LibraryScanner::listFiles(folder.root());
    ASSERT_EQ(files.size(), 200u);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(LibraryScanner::listFiles(folder.root(), stopped.get_token()).empty());
    EXPECT_TRUE(LibraryScanner::scan(files, 4, {}, stopped.get_token()).records.empty());

    std::stop_source stop;
    std::atomic<std::int64_t> reported{0};
    std::vector<const MediaRecord*> observed;
    const auto result = LibraryScanner::scan(
        files, 4,
        [&](std::int64_t) {
            ++reported;
            stop.request_stop();
        },
        stop.get_token(), {},
        [&observed](const MediaRecord& record) { observed.push_back(&record); });
    // Each of the four workers finishes at most the file it had taken.
    EXPECT_GE(reported.load(), 1);
    EXPECT_LE(reported.load(), 4);
    EXPECT_EQ(std::int64_t(result.records.size()), reported.load());
    // The records handed over as the scan ends are observed too.
    std::vector<const MediaRecord*> kept;
    for (const MediaRecord& record : result.records) {
        kept.push_back(&record);
    }
    EXPECT_EQ(observed, kept);
}

} // namespace

// --- Listing and reading at once -------------------------------------------------------------

// Pictures, movies, notes and broken files in a tree of many folders, with files of the chosen
// folder between them: more files than the records wait for in order, so that the workers
// read far ahead of the listing's end.
fs::path makeTree(const TempFolder& folder) {
    for (int top = 0; top < 60; ++top) {
        const std::string prefix = "top" + std::to_string(top) + "/";
        folder.write("root" + std::to_string(top) + ".jpg", jpeg("Root" + std::to_string(top)));
        for (int i = 0; i < 80; ++i) {
            const std::string name = prefix + (i % 3 ? "inner/" : "") + std::to_string(i);
            if (i % 10 == 3) {
                folder.write(name + "-notes.txt", "x");
            } else if (i % 10 == 7) {
                folder.write(name + "-broken.jpg", "not a picture");
            } else if (i % 10 == 9) {
                folder.write(name + "-clip.mov", "x");
            } else {
                folder.write(name + "-" + std::to_string(top) + ".jpg", jpeg(name));
            }
        }
    }
    folder.write("top3/Album.photoslibrary/hidden.jpg", jpeg("Package"));
    return folder.root();
}

std::vector<std::string> namesAndMakes(const LibraryScanner::Result& result) {
    std::vector<std::string> out;
    for (const auto& record : result.records) {
        out.push_back(std::string(record.fileName) + " " + std::string(record.make));
    }
    return out;
}

TEST(LibraryScannerFolder, readsWhatAListingAndAScanOfItRead) {
    TempFolder folder;
    const fs::path root = makeTree(folder);
    const auto apart = LibraryScanner::scan(LibraryScanner::listFiles(root), 8);
    ASSERT_EQ(apart.records.size() + std::size_t(apart.skipped + apart.failed), 60u * 81);

    // Each count goes out once, and none before the number of files is known.
    std::mutex lock;
    std::vector<std::int64_t> counts;
    std::vector<std::int64_t> listed;
    std::size_t countsBeforeListed = 0;
    const auto result = LibraryScanner::scanFolder(
        root, 8,
        [&](std::int64_t count) {
            const std::lock_guard guard(lock);
            counts.push_back(count);
        },
        [&](std::int64_t files) {
            const std::lock_guard guard(lock);
            listed.push_back(files);
            countsBeforeListed = counts.size();
        });
    EXPECT_EQ(namesAndMakes(result), namesAndMakes(apart));
    EXPECT_EQ(result.skipped, apart.skipped);
    EXPECT_EQ(result.failed, apart.failed);
    EXPECT_THAT(listed, ElementsAre(60 * 81));
    EXPECT_EQ(countsBeforeListed, 0u);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, oneTo(60 * 81));
}

// However slow the sink, the workers read no further ahead of it than the records waiting in
// order may reach: a busy machine that keeps the sink from running costs time, not memory.
TEST(LibraryScannerFolder, theWorkersWaitForASlowSink) {
    TempFolder folder;
    constexpr int files = 12'000;
    for (int i = 0; i < files; ++i) {
        folder.write("d" + std::to_string(i % 12) + "/" + std::to_string(i) + ".jpg", jpeg("Cam"));
    }
    std::atomic<std::int64_t> finished{0};
    std::int64_t observed = 0; // the observer is called one call at a time
    std::int64_t mostAhead = 0;
    const auto result = LibraryScanner::scanFolder(
        folder.root(), 8,
        [&finished](std::int64_t count) {
            std::int64_t seen = finished.load();
            while (seen < count && !finished.compare_exchange_weak(seen, count)) {
            }
        },
        {}, {}, {},
        [&](const MediaRecord&) {
            ++observed;
            mostAhead = std::max(mostAhead, finished.load() - observed);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
    ASSERT_EQ(result.records.size(), std::size_t(files));
    // 4,096 records wait in order at most, besides the file each of the 8 workers holds.
    EXPECT_LE(mostAhead, 4096 + 8);
}

// Records wait in order with their texts while later files are read into the places the
// sink has let go; each keeps its own texts, short or too long to wait with it.
TEST(LibraryScannerFolder, recordsWaitingInOrderKeepTheirOwnTexts) {
    using namespace imagebytes;
    TempFolder folder;
    constexpr int files = 6'000;
    std::vector<fs::path> paths;
    for (int i = 0; i < files; ++i) {
        const std::string n = std::to_string(i);
        const std::string name = n + std::string(std::size_t(i % 200), 'n') + ".jpg";
        const std::string model = "Model " + n + std::string(std::size_t(i * 7 % 400), 'm');
        paths.push_back(folder.write(
            "d" + std::to_string(i % 7) + "/" + name,
            imagebytes::jpeg({exifSegment(
                tiff({ascii(0x010F, "Make " + n), ascii(0x0110, model)},
                     {ascii(0x9003, "2024:01:02 03:04:05"), ascii(0xA434, "Lens " + n)}))})));
    }
    std::map<std::string, std::string> alone;
    for (const fs::path& path : paths) {
        const auto record = MetadataReader::read(path);
        ASSERT_TRUE(record) << path;
        alone[path.filename().string()] = record->tabSeparatedLine();
    }
    std::size_t observed = 0;
    const auto result = LibraryScanner::scanFolder(
        folder.root(), 8, {}, {}, {}, {}, [&observed](const MediaRecord&) {
            if (++observed % 64 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    ASSERT_EQ(result.records.size(), std::size_t(files));
    for (const MediaRecord& record : result.records) {
        EXPECT_EQ(record.tabSeparatedLine(), alone[std::string(record.fileName)]);
    }
}

TEST(LibraryScannerFolder, aFolderThatCannotBeListedReadsAsEmpty) {
    TempFolder folder;
    for (const fs::path& missing : {folder.root() / "missing", folder.write("file.jpg", "x")}) {
        std::vector<std::int64_t> listed;
        const auto result = LibraryScanner::scanFolder(
            missing, 4, {}, [&](std::int64_t files) { listed.push_back(files); });
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.skipped + result.failed, 0);
        EXPECT_THAT(listed, ElementsAre(0));
    }
    fs::create_directory(folder.root() / "empty");
    EXPECT_TRUE(LibraryScanner::scanFolder(folder.root() / "empty", 4).records.empty());
}

TEST(LibraryScannerFolder, stopsWhenAsked) {
    TempFolder folder;
    const fs::path root = makeTree(folder);
    std::stop_source stopped;
    stopped.request_stop();
    const auto none = LibraryScanner::scanFolder(root, 4, {}, {}, stopped.get_token());
    EXPECT_TRUE(none.records.empty());

    // A stop once the records go out ends the reading where it stands.
    std::stop_source stop;
    std::atomic<int> observed{0};
    const auto some =
        LibraryScanner::scanFolder(root, 4, {}, {}, stop.get_token(), {}, [&](const MediaRecord&) {
            ++observed;
            stop.request_stop();
        });
    EXPECT_LT(some.records.size(), 60u * 81);
    EXPECT_EQ(std::size_t(observed.load()), some.records.size());
}
