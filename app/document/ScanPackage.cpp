#include "document/ScanPackage.h"

#include "document/DocumentError.h"
#include "document/ScanFileParser.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestrana::ScanPackage {

namespace fs = std::filesystem;

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a late write error on some file systems) is seen.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

QString describe(const fs::path& path, int error) {
    return QStringLiteral("“%1”: %2")
        .arg(QString::fromStdString(path.string()),
             QString::fromStdString(std::generic_category().message(error)));
}

[[noreturn]] void failRead(const fs::path& path, int error) {
    throw DocumentError(DocumentError::Code::fileReadFailed,
                        QCoreApplication::translate("ScanPackage", "The document could not be "
                                                                   "read (%1).")
                            .arg(describe(path, error)));
}

[[noreturn]] void failWrite(const fs::path& path, int error) {
    throw DocumentError(DocumentError::Code::fileWriteFailed,
                        QCoreApplication::translate("ScanPackage", "The document could not be "
                                                                   "saved (%1).")
                            .arg(describe(path, error)));
}

[[noreturn]] void corrupt() {
    throw DocumentError(DocumentError::Code::fileReadCorruptFile, {});
}

mode_t fileMode(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_mode : 0;
}

// One read(2) that retries when interrupted; 0 at the end of the file.
std::size_t readSome(int fd, char* into, std::size_t length, const fs::path& path) {
    for (;;) {
        const ssize_t got = ::read(fd, into, length);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            failRead(path, errno);
        }
    }
}

// The whole file, with room for the parser's padding so that it is parsed where it is read.
std::string readAll(int fd, const fs::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failRead(path, errno);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size) + ScanFileParser::padding);
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // At the size fstat gave: a further read tells the end from a file that grew.
            char more[4096];
            const std::size_t got = readSome(fd, more, sizeof more, path);
            if (got == 0) {
                return bytes;
            }
            bytes.append(more, got);
            done += got;
            continue;
        }
        const std::size_t got = readSome(fd, bytes.data() + done, bytes.size() - done, path);
        if (got == 0) {
            bytes.resize(done); // the file shrank since fstat
            return bytes;
        }
        done += got;
    }
}

// Only a regular file has contents to decode (a folder, a device or a pipe has none).
ScanFile decodeRegularFile(const Descriptor& file, const fs::path& path) {
    if (!S_ISREG(fileMode(file.get()))) {
        corrupt();
    }
    return ScanFile::decode(readAll(file.get(), path));
}

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            failWrite(path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeDurably(const fs::path& path, std::string_view bytes) {
    Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.isOpen()) {
        failWrite(path, errno);
    }
    writeAll(out.get(), bytes, path);
    if (::fsync(out.get()) != 0 || out.close() != 0) {
        failWrite(path, errno);
    }
}

// Makes a folder's entries (a new or renamed child) survive a crash.
void syncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder (EINVAL); the data itself is already synced.
    if (!fd.isOpen() || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
        failWrite(folder, errno);
    }
}

// A hidden folder beside the target where the new package is built. Whatever is left at its
// path when it goes (a half-written package, or the old package after the swap) is removed.
class StagingFolder {
public:
    StagingFolder(const fs::path& parent, const fs::path& name) {
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            char suffix[20];
            std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
            path_ = parent / ("." + name.string() + "-" + suffix + ".saving");
            if (::mkdir(path_.c_str(), 0777) == 0) {
                return;
            }
            if (errno != EEXIST || attempt == 8) {
                failWrite(path_, errno);
            }
        }
    }
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool isPresent(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A folder without "document.json" is someone's folder, not a document: replacing it on a
// mistaken save would delete whatever it holds.
void refuseForeignFolder(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        !isPresent(target / documentFileName)) {
        throw DocumentError(DocumentError::Code::fileWriteFailed,
                            QCoreApplication::translate("ScanPackage",
                                                        "“%1” is a folder that is not a Kestrana "
                                                        "document; it was not replaced.")
                                .arg(QString::fromStdString(target.string())));
    }
}

// Puts the staged package at the target. An existing document is swapped out in one step
// and stays in the staging folder, which removes it; where the file system cannot swap, it
// is moved aside first and put back if the new package cannot take its place.
void moveIntoPlace(const fs::path& staged, const fs::path& target) {
    if (!isPresent(target)) {
        if (::rename(staged.c_str(), target.c_str()) != 0) {
            failWrite(target, errno);
        }
        return;
    }
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        failWrite(target, errno);
    }
    const fs::path parked = staged.string() + ".old";
    if (::rename(target.c_str(), parked.c_str()) != 0) {
        failWrite(target, errno);
    }
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::rename(parked.c_str(), target.c_str());
        failWrite(target, error);
    }
    std::error_code ignored;
    fs::remove_all(parked, ignored);
}

} // namespace

ScanFile read(const fs::path& location) {
    Descriptor item(::open(location.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!item.isOpen()) {
        failRead(location, errno);
    }
    if (!S_ISDIR(fileMode(item.get()))) {
        return decodeRegularFile(item, location);
    }
    // O_NOFOLLOW: a link named "document.json" has no contents of its own.
    Descriptor document(
        ::openat(item.get(), documentFileName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!document.isOpen() && (errno == ENOENT || errno == ELOOP)) {
        corrupt();
    }
    if (!document.isOpen()) {
        failRead(location / documentFileName, errno);
    }
    return decodeRegularFile(document, location / documentFileName);
}

void write(const ScanFile& file, const fs::path& package) {
    const std::string bytes = file.encoded();
    const fs::path target = package.has_filename() ? package : package.parent_path();
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    refuseForeignFolder(target);
    StagingFolder staging(parent, target.filename());
    writeDurably(staging.path() / documentFileName, bytes);
    syncFolder(staging.path());
    moveIntoPlace(staging.path(), target);
    syncFolder(parent);
}

} // namespace kestrana::ScanPackage
