#pragma once

#include "document/ScanFile.h"

#include <filesystem>

// A scan document on disk: a package folder "Name.kestrana" holding one file,
// "document.json", with the bytes of ScanFile::encoded(). A plain JSON file of the same
// content also opens.
namespace kestrana::ScanPackage {

inline constexpr const char* documentFileName = "document.json";

// Reads a package folder (only its "document.json") or a plain file. Throws DocumentError:
// fileReadCorruptFile for a folder without "document.json" or an item that is not a regular
// file, fileReadFailed when the file system refuses, else the errors of ScanFile::decode.
ScanFile read(const std::filesystem::path& location);

// Saves the package, holding "document.json" only. The new package is written and flushed
// beside the old one, then moved into its place, and only then is the old one removed, so a
// failure (full disk, no permission) leaves the previous document as it was. An existing
// folder that is not a scan document (no "document.json") is never replaced. Throws
// DocumentError: invalidValue from the encoding, fileWriteFailed from the file system.
void write(const ScanFile& file, const std::filesystem::path& package);

} // namespace kestrana::ScanPackage
