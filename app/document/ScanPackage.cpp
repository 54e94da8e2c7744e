#include "document/ScanPackage.h"

#include "document/DocumentError.h"
#include "document/ScanFileParser.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <sys/file.h>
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

// A file's bytes, then room for the parser's padding, in memory that was not filled before
// the file was read into it: the pages are touched once, by the read.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t room = 0; // bytes that data holds before the padding
};

void append(FileBytes& bytes, const char* more, std::size_t length) {
    const std::size_t room = std::max(bytes.size + length, 2 * bytes.room);
    auto larger = std::make_unique_for_overwrite<char[]>(room + ScanFileParser::padding);
    std::memcpy(larger.get(), bytes.data.get(), bytes.size);
    std::memcpy(larger.get() + bytes.size, more, length);
    bytes = {std::move(larger), bytes.size + length, room};
}

FileBytes readAll(int fd, const fs::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failRead(path, errno);
    }
    const auto expected = static_cast<std::size_t>(info.st_size);
    FileBytes bytes{std::make_unique_for_overwrite<char[]>(expected + ScanFileParser::padding), 0,
                    expected};
    for (;;) {
        if (bytes.size == bytes.room) {
            // Full: a further read tells the end from a file that grew.
            char more[4096];
            const std::size_t got = readSome(fd, more, sizeof more, path);
            if (got == 0) {
                return bytes;
            }
            append(bytes, more, got);
            continue;
        }
        const std::size_t got =
            readSome(fd, bytes.data.get() + bytes.size, bytes.room - bytes.size, path);
        if (got == 0) {
            return bytes; // the file shrank since fstat
        }
        bytes.size += got;
    }
}

// Only a regular file has contents to decode (a folder, a device or a pipe has none).
ScanFile decodeRegularFile(const Descriptor& file, const fs::path& path) {
    if (!S_ISREG(fileMode(file.get()))) {
        corrupt();
    }
    const FileBytes bytes = readAll(file.get(), path);
    return ScanFile::decodeInPlace(std::span<char>(bytes.data.get(), bytes.size));
}

// Errors name `document`, the package the user saves, never a staging path.
void writeAll(int fd, std::string_view bytes, const fs::path& document) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            failWrite(document, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// What a save wrote: a staged document is placed only while it is still this file, whole.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size};
}

FileIdentity identityAt(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? identityOf(info) : FileIdentity{};
}

// The permissions a save keeps: a package or document the user made private stays private.
std::optional<mode_t> permissionsAt(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & 07777;
}

// Without earlier permissions a new file takes the usual ones, the umask's.
FileIdentity writeDurably(const fs::path& path, const ScanFile& file, const fs::path& document,
                          std::optional<mode_t> permissions) {
    Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.isOpen() || (permissions && ::fchmod(out.get(), *permissions) != 0)) {
        failWrite(document, errno);
    }
    // Written as it is encoded: a large document is never held as text as well.
    file.encode([&](std::string_view piece) { writeAll(out.get(), piece, document); });
    struct stat written {};
    if (::fsync(out.get()) != 0 || ::fstat(out.get(), &written) != 0 || out.close() != 0) {
        failWrite(document, errno);
    }
    return identityOf(written);
}

// Makes a folder's entries (a new or renamed child) survive a crash.
void syncFolder(const fs::path& folder, const fs::path& document) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder (EINVAL); the data itself is already synced.
    if (!fd.isOpen() || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
        failWrite(document, errno);
    }
}

mode_t linkMode(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Where a symbolic link at `path` leads, through every further link: the save goes there and
// the link stays. A link that leads nowhere yet gets the new package where it points.
fs::path linkTarget(fs::path path, const fs::path& document) {
    for (int hops = 0; S_ISLNK(linkMode(path)); ++hops) {
        std::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error || hops == 40) {
            failWrite(document, error ? error.value() : ELOOP);
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// A folder without "document.json" is someone's folder, not a document: replacing it on a
// mistaken save would delete whatever it holds.
void refuseForeignFolder(const fs::path& target, const fs::path& document) {
    if (S_ISDIR(linkMode(target)) && linkMode(target / documentFileName) == 0) {
        throw DocumentError(DocumentError::Code::fileWriteFailed,
                            QCoreApplication::translate("ScanPackage",
                                                        "“%1” is a folder that is not a Kestrana "
                                                        "document; it was not replaced.")
                                .arg(QString::fromStdString(document.string())));
    }
}

// What the staging folders of one package's saves begin with: short whatever the package's
// name (which may be up to NAME_MAX itself), so that a save finds what interrupted ones left.
std::string stagingPrefix(const std::string& packageName) {
    std::uint64_t hash = 0xcbf29ce484222325u; // 64-bit FNV-1a: stable across builds
    for (const unsigned char c : packageName) {
        hash = (hash ^ c) * 0x100000001b3u;
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, ".kestrana-%016llx",
                  static_cast<unsigned long long>(hash));
    return prefix;
}

// Each save stages in a folder of its own: two saves of one package (two instances, two
// machines on a shared folder) never write into, or remove, each other's.
std::string uniqueStagingSuffix() {
    std::random_device random;
    const std::uint64_t unique = (std::uint64_t(random()) << 32) | random();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%016llx.saving",
                  static_cast<unsigned long long>(unique));
    return suffix;
}

bool isHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Earlier versions staged in ".NAME-XXXXXXXXXXXXXXXX.saving", parked the old package in the
// same name plus ".old", and later in the prefix plus ".saving", one name for every save.
bool isEarlierStaging(const std::string& entry, const std::string& packageName) {
    if (entry == stagingPrefix(packageName) + ".saving") {
        return true;
    }
    const std::string prefix = "." + packageName + "-";
    if (entry.size() < prefix.size() + 16 || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string_view rest = std::string_view(entry).substr(prefix.size());
    return isHex(rest.substr(0, 16)) &&
           (rest.substr(16) == ".saving" || rest.substr(16) == ".saving.old");
}

bool isStaging(const std::string& entry, const std::string& packageName) {
    const std::string prefix = stagingPrefix(packageName);
    const std::string_view suffix =
        std::string_view(entry).substr(std::min(entry.size(), prefix.size()));
    // "-", 16 hexadecimal digits, ".saving".
    const bool ours = entry.starts_with(prefix) && suffix.size() == 24 && suffix[0] == '-' &&
                      isHex(suffix.substr(1, 16)) && suffix.ends_with(".saving");
    return ours || isEarlierStaging(entry, packageName);
}

// A save holds its staging folder under a shared lock until it ends, a crash included; a
// clean-up removes a folder only under an exclusive lock, which it cannot take from a live
// save, and which keeps a save from taking the folder while it is being removed. Where the
// file system has no such locks, nothing is removed.
void removeIfNoSaveHolds(const fs::path& folder) {
    const Descriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (held.isOpen() && ::flock(held.get(), LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

bool exchangeUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// One save of one package. The new "document.json" is written and synced in a staging folder
// beside the package, then takes the package's place in one rename, so that the package's
// path always holds the old document or the new one, even across a crash or another save of
// the same package at the same time:
// - no package yet: the staging folder is renamed to the package;
// - where the file system exchanges two folders in one step: the staging folder and the
//   package are exchanged, and the staging folder, now holding the old package, is removed;
// - elsewhere (NFS, SMB, exFAT, FUSE): the staged file is renamed over the package's
//   "document.json", and the package's other entries are removed after it.
// A plain file at the package's path stays a plain file on the last path: turning it into a
// folder there would leave a moment with no document.
class Save {
public:
    Save(const fs::path& package, const SaveSeams& seams)
        : document_(package.has_filename() ? package : package.parent_path()),
          target_(linkTarget(document_, document_)),
          parent_(target_.has_parent_path() ? target_.parent_path() : fs::path(".")),
          seams_(seams) {}

    // Removed while still held, so that no clean-up takes it halfway.
    ~Save() {
        if (!staging_.empty()) {
            std::error_code ignored;
            fs::remove_all(staging_, ignored);
        }
    }
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

    void run(const ScanFile& file) {
        refuseForeignFolder(target_, document_);
        removeLeftovers();
        step("leftovers removed");
        makeStaging();
        step("staging folder made");
        const FileIdentity written = writeDurably(staging_ / documentFileName, file, document_,
                                                  permissionsAt(existingDocumentFile()));
        step("document written");
        keepPackagePermissions();
        syncFolder(staging_, document_);
        step("staging folder synced");
        refuseChangedStaging(written);
        if (linkMode(target_) == 0 && placeNew()) {
            step("package placed");
        } else {
            replace();
        }
        syncFolder(parent_, document_);
        step("parent folder synced");
    }

private:
    void step(std::string_view name) const {
        if (seams_.afterStep) {
            seams_.afterStep(name);
        }
    }

    void renameStep(const fs::path& from, const fs::path& to, std::string_view stepName) {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            failWrite(document_, errno);
        }
        step(stepName);
    }

    fs::path existingDocumentFile() const {
        return S_ISDIR(linkMode(target_)) ? target_ / documentFileName : target_;
    }

    // Set once the document is in it: a package the user made read-only could not take it.
    void keepPackagePermissions() const {
        const std::optional<mode_t> package = permissionsAt(target_);
        if (package && S_ISDIR(linkMode(target_)) && ::chmod(staging_.c_str(), *package) != 0) {
            failWrite(document_, errno);
        }
    }

    // What interrupted saves of this package left beside it: staging folders holding a new
    // document not yet in place or an old one not yet removed.
    void removeLeftovers() const {
        std::error_code error;
        const std::string name = target_.filename().string();
        for (fs::directory_iterator it(parent_, error), end; !error && it != end;
             it.increment(error)) {
            if (isStaging(it->path().filename().string(), name)) {
                removeIfNoSaveHolds(it->path());
            }
        }
    }

    void makeStaging() {
        const std::string prefix = stagingPrefix(target_.filename().string());
        for (int attempt = 0; attempt < 16; ++attempt) {
            const fs::path candidate = parent_ / (prefix + uniqueStagingSuffix());
            if (::mkdir(candidate.c_str(), 0777) != 0) {
                if (errno == EEXIST) {
                    continue;
                }
                failWrite(document_, errno);
            }
            if (hold(candidate)) {
                staging_ = candidate;
                return;
            }
        }
        failWrite(document_, EBUSY);
    }

    // False when a clean-up took the folder between its making and its locking: it is being
    // removed, and the save takes another name.
    bool hold(const fs::path& candidate) {
        stagingLock_.emplace(
            ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!stagingLock_->isOpen() ||
            (::flock(stagingLock_->get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)) {
            return false;
        }
        return isStagingFolder(candidate);
    }

    bool isStagingFolder(const fs::path& path) const {
        struct stat held {};
        return ::fstat(stagingLock_->get(), &held) == 0 && identityAt(path) == identityOf(held);
    }

    // Another program (a sync tool) that took or changed the staged document must not have
    // its leftovers take the package's place.
    void refuseChangedStaging(const FileIdentity& written) const {
        if (!isStagingFolder(staging_) || identityAt(staging_ / documentFileName) != written) {
            throw DocumentError(
                DocumentError::Code::fileWriteFailed,
                QCoreApplication::translate("ScanPackage",
                                            "“%1” was not saved: another program changed the new "
                                            "document while it was written. The previous "
                                            "document was kept.")
                    .arg(QString::fromStdString(document_.string())));
        }
    }

    // False when another save placed a package first: this one then replaces it.
    bool placeNew() {
        if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) ==
            0) {
            return true;
        }
        if (exchangeUnsupported(errno) && ::rename(staging_.c_str(), target_.c_str()) == 0) {
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            failWrite(document_, errno);
        }
        return false;
    }

    void replace() {
        refuseForeignFolder(target_, document_);
        const fs::path existing = existingDocumentFile();
        if (!seams_.exchangeFolders || !exchange()) {
            replaceDocumentFile(existing);
        }
    }

    // False where the file system cannot exchange folders; nothing has changed then.
    bool exchange() {
        if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) !=
            0) {
            if (exchangeUnsupported(errno)) {
                return false;
            }
            failWrite(document_, errno);
        }
        step("folders exchanged");
        return true;
    }

    void replaceDocumentFile(const fs::path& file) {
        renameStep(staging_ / documentFileName, file, "document renamed over");
        if (file == target_) {
            return;
        }
        syncFolder(target_, document_);
        step("package synced");
        removeOtherEntries();
        step("other entries removed");
    }

    // A package holds "document.json" only.
    void removeOtherEntries() const {
        std::error_code error;
        for (fs::directory_iterator it(target_, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename() != documentFileName) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        }
    }

    const fs::path document_;
    const fs::path target_;
    const fs::path parent_;
    fs::path staging_;
    std::optional<Descriptor> stagingLock_;
    const SaveSeams& seams_;
};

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

void write(const ScanFile& file, const fs::path& package, const SaveSeams& seams) {
    Save(package, seams).run(file);
}

} // namespace kestrana::ScanPackage
