#include "ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvik {

ByteView ByteView::copied(std::string_view bytes) {
    auto copy = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    const std::string_view kept(copy.get(), bytes.size());
    return ByteView(kept, std::move(copy));
}

std::string ByteSource::bytes(std::uint64_t offset, std::uint64_t length,
                              std::uint64_t limit) const {
    // One copy of the bytes, rather than a read over a zeroed text.
    return std::string(view(offset, length, limit).bytes());
}

ByteView ByteSource::view(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) const {
    if (length > limit || offset > size() || length > size() - offset) {
        return {};
    }
    if (const std::string_view kept = held(offset, length); kept.size() == length) {
        return ByteView::held(kept);
    }
    // Left uninitialised: the read overwrites all of it, or the copy is dropped.
    const auto count = static_cast<std::size_t>(length);
    auto copy = std::make_unique_for_overwrite<char[]>(count);
    if (read(offset, copy.get(), count) != count) {
        return {};
    }
    const std::string_view kept(copy.get(), count);
    return ByteView(kept, std::move(copy));
}

std::size_t MemoryByteSource::read(std::uint64_t offset, void* into, std::size_t length) const {
    if (offset >= data_.size()) {
        return 0;
    }
    const std::size_t count = std::min<std::uint64_t>(length, data_.size() - offset);
    std::memcpy(into, data_.data() + offset, count);
    return count;
}

FileByteSource::FileByteSource(const std::string& path) : FileByteSource(AT_FDCWD, path.c_str()) {}

FileByteSource::FileByteSource(int folder, const char* name) {
    fd_ = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

FileByteSource::~FileByteSource() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t FileByteSource::read(std::uint64_t offset, void* into, std::size_t length) const {
    if (fd_ < 0 || offset >= size_) {
        return 0;
    }
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace tarnvik
