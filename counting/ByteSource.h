#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tarnvik {

// Bytes taken from a source: a view of bytes the source keeps in memory, or a copy of bytes
// it had to read. Valid while both this object and the source live.
class ByteView {
public:
    ByteView() = default;
    static ByteView held(std::string_view bytes) { return ByteView(bytes, nullptr); }
    static ByteView copied(std::string_view bytes);
    ByteView(const ByteView& other)
        : ByteView(other.copy_ ? copied(other.bytes_) : other.share()) {}
    ByteView(ByteView&&) noexcept = default;
    ByteView& operator=(const ByteView& other) { return *this = ByteView(other); }
    ByteView& operator=(ByteView&&) noexcept = default;
    ~ByteView() = default;

    std::string_view bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

private:
    friend class ByteSource;
    // A copy lives on the heap, so that the view of it survives a move.
    ByteView(std::string_view bytes, std::unique_ptr<char[]> copy)
        : bytes_(bytes), copy_(std::move(copy)) {}

    ByteView share() const { return held(bytes_); }

    std::string_view bytes_;
    std::unique_ptr<char[]> copy_;
};

// Random-access, bounds-checked reading of a file's bytes without loading the whole file:
// metadata readers only touch the few regions that carry metadata.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to `length` bytes from `offset`; returns how many were copied (fewer at the
    // end of the data, 0 past it or on a read error).
    virtual std::size_t read(std::uint64_t offset, void* into, std::size_t length) const = 0;

    // The bytes [offset, offset + length) or an empty text when they are not all there.
    // Refuses lengths above `limit`, so a corrupt size field cannot make us allocate freely.
    std::string bytes(std::uint64_t offset, std::uint64_t length,
                      std::uint64_t limit = 64u << 20) const;
    // The same bytes without a copy when the source keeps them in memory.
    ByteView view(std::uint64_t offset, std::uint64_t length,
                  std::uint64_t limit = 64u << 20) const;

protected:
    // The bytes [offset, offset + length), all within the source, when it keeps them in
    // memory for as long as it lives; empty otherwise.
    virtual std::string_view held(std::uint64_t, std::uint64_t) const { return {}; }
};

// Bytes held in memory (tests, fuzzing, and blocks already extracted from a file).
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view data) : data_(data) {}
    std::uint64_t size() const override { return data_.size(); }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override;

protected:
    std::string_view held(std::uint64_t offset, std::uint64_t length) const override {
        return data_.substr(offset, length);
    }

private:
    std::string_view data_;
};

// A regular file opened read-only; reads with pread so one source can serve several readers.
// Anything else (a FIFO, a device, a folder) stays closed: opening never waits for a writer or
// a device, and the file is never made the controlling terminal.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);
    // `name` within the open folder `folder` (or AT_FDCWD), so that depth has no limit.
    FileByteSource(int folder, const char* name);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace tarnvik
