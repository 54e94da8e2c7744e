// Decodes arbitrary bytes as a scan document. Whatever decodes must encode, and read back
// equal; anything else must fail with a DocumentError.
#include "document/DocumentError.h"
#include "document/ScanFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestrana::ScanFile;
    ScanFile file;
    try {
        file = ScanFile::decode(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const kestrana::DocumentError&) {
        return 0;
    }
    // A read value is one that JSON holds, so writing it cannot fail.
    const std::string bytes = file.encoded();
    const ScanFile again = ScanFile::decode(bytes);
    if (!(again == file) || again.encoded() != bytes) {
        std::abort();
    }
    return 0;
}
