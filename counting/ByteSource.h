#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnvik {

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
};

// Bytes held in memory (tests, fuzzing, and blocks already extracted from a file).
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view data) : data_(data) {}
    std::uint64_t size() const override { return data_.size(); }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override;

private:
    std::string_view data_;
};

// A file opened read-only; reads with pread so one source can serve several readers.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);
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
