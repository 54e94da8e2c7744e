#include "LibraryScanner.h"

#include "ImageBytes.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnvik;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestrana-scan-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(
                 root_, fs::directory_options::skip_permission_denied, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                fs::permissions(entry.path(), fs::perms::owner_all, ignored);
            }
        }
        fs::remove_all(root_, ignored);
    }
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

std::vector<std::string> relativeTo(const fs::path& root, const std::vector<fs::path>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) {
        out.push_back(file.lexically_relative(root).string());
    }
    return out;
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
    const std::vector<fs::path> files{
        folder.write("\xFF\xFE.jpg", jpeg("TestCam")),
        folder.write("notes.txt", "hello"),
        folder.write("zero.jpg", ""),
        folder.write("broken.jpg", "not a picture"),
        folder.write("clip.mov", "not a movie either"),
        folder.root() / "vanished.heic",
    };
    ProgressLog progress;
    const auto result = LibraryScanner::scan(files, 3, progress.function());
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(progress.sorted(), oneTo(6));
    std::vector<std::string> names;
    for (const auto& record : result.records) {
        names.push_back(record.fileName);
        if (record.isVideo()) {
            EXPECT_EQ(record.mimeType, "video/quicktime");
            EXPECT_EQ(record.make, "");
        } else {
            EXPECT_EQ(record.make, "TestCam");
        }
    }
    EXPECT_THAT(names, UnorderedElementsAreArray({"\xFF\xFE.jpg", "clip.mov"}));
}

TEST(LibraryScannerScan, manyWorkersReportEachCountOnce) {
    TempFolder folder;
    std::vector<fs::path> files;
    for (int i = 0; i < 400; ++i) {
        const std::string name = std::to_string(i);
        files.push_back(i % 4 == 3 ? folder.write(name + ".txt", "")
                                   : folder.write(name + ".jpg", jpeg("Cam" + name)));
    }
    ProgressLog progress;
    const auto result = LibraryScanner::scan(files, 8, progress.function());
    EXPECT_EQ(progress.sorted(), oneTo(400));
    EXPECT_EQ(result.skipped, 100);
    EXPECT_EQ(result.failed, 0);
    std::set<std::string> names;
    for (const auto& record : result.records) {
        EXPECT_EQ(record.make, "Cam" + fs::path(record.fileName).stem().string());
        names.insert(record.fileName);
    }
    EXPECT_EQ(names.size(), 300u);
}

TEST(LibraryScannerScan, oneWorkerKeepsTheListingOrder) {
    TempFolder folder;
    std::vector<fs::path> files;
    std::vector<std::string> expected;
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"}) {
        files.push_back(folder.write(name, jpeg(name)));
        expected.push_back(name);
    }
    for (int concurrency : {1, 0, -3}) {
        SCOPED_TRACE(concurrency);
        const auto result = LibraryScanner::scan(files, concurrency);
        std::vector<std::string> names;
        for (const auto& record : result.records) {
            names.push_back(record.fileName);
        }
        EXPECT_EQ(names, expected);
    }
    // More workers than files, and no files at all.
    EXPECT_EQ(LibraryScanner::scan(files, 64).records.size(), 3u);
    ProgressLog progress;
    const auto empty = LibraryScanner::scan({}, 8, progress.function());
    EXPECT_TRUE(empty.records.empty());
    EXPECT_EQ(empty.skipped + empty.failed, 0);
    EXPECT_TRUE(progress.values.empty());
}

} // namespace
