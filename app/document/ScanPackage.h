#pragma once

#include "document/ScanFile.h"

#include <filesystem>
#include <functional>
#include <string_view>

// A scan document on disk: a package folder "Name.kestrana" holding one file,
// "document.json", with the bytes of ScanFile::encoded(). A plain JSON file of the same
// content also opens.
namespace kestrana::ScanPackage {

inline constexpr const char* documentFileName = "document.json";

// Reads a package folder (only its "document.json") or a plain file. Throws DocumentError:
// fileReadCorruptFile for a folder without "document.json" or an item that is not a regular
// file, fileReadFailed when the file system refuses, else the errors of ScanFile::decode.
ScanFile read(const std::filesystem::path& location);

// Ways into a save for tests of its crash safety.
struct SaveSeams {
    // Called after each step of the save with the step's name; may throw, or end the process,
    // to stop the save there.
    std::function<void(std::string_view step)> afterStep;
    // False takes the path of file systems that cannot exchange two folders in one step.
    bool exchangeFolders = true;
};

// Saves the package, holding "document.json" only, through a symbolic link to where the link
// points. At every moment, a crash or another process saving the same package included, the
// package's path holds the previous document or a new one; a failure (full disk, no
// permission) leaves the previous one as it was, and a later save removes what an interrupted
// one left. An existing folder that is not a scan document (no "document.json") is never
// replaced. Throws DocumentError: invalidValue from the encoding, fileWriteFailed from the
// file system, naming `package`.
void write(const ScanFile& file, const std::filesystem::path& package, const SaveSeams& seams = {});

} // namespace kestrana::ScanPackage
