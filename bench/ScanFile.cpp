// Reading and writing a scan document, one operation in a process of its own, so that each
// run pays what a user's first read pays; bench/scanfile_benchmark.sh runs them as whole fresh
// processes taking turns with their floor (read() and RapidJSON's Document::Parse of the same
// file) and with Python's json module, on documents the application saved from scans of real
// media. Goals: reading within 1.3 times the floor, faster than Python both ways.
//
//   bench_ScanFile scan FOLDER PACKAGE   chooses FOLDER as a window's library, scans it as the
//                                        window does, and saves the document as PACKAGE
//   bench_ScanFile read PATH             reads PATH into a scan file, as a window opens it
//   bench_ScanFile parse PATH            the floor: read() of the whole file, then Parse
//   bench_ScanFile encode PATH           reads PATH (not timed), then encodes it
//   bench_ScanFile save PATH             reads PATH (not timed), then saves it as a package
//                                        beside it: encoding, writing, fsync, swap into place
//   bench_ScanFile dump PATH             prints the records of PATH, one line each
//
// Each timed operation prints "records=… seconds=…".
#include "ChosenFolder.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "model/LibraryModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <rapidjson/document.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kestrana::ScanFile;

// As a window scans its library and saves: the document's model chooses the folder and scans
// it, and the document saves what the model holds.
void scanAndSave(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("zelmor"));
    app.setApplicationName(QStringLiteral("KestranaBench"));
    kestrana::ScanDocument document;
    const std::shared_ptr<kestrana::LibraryModel> model = document.model();
    model->setPanels(std::make_shared<bench::ChosenFolder>(QFile::decodeName(argv[2])));
    model->chooseLibrary();
    QEventLoop loop;
    QTimer poll;
    poll.callOnTimeout([&] {
        if (!model->progress()) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    document.syncLatest(*model);
    document.save(argv[3]);
    std::printf("records=%zu\n", model->file().records.size());
}

// Prints the records the work handled and its seconds.
void timed(const std::function<std::size_t()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t records = work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("records=%zu seconds=%.3f\n", records, seconds);
}

// The floor: the whole file in one read(), parsed into a tree, its records left as JSON values.
std::size_t parse(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::string text(std::size_t(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got <= 0) {
            break;
        }
        done += std::size_t(got);
    }
    ::close(fd);
    rapidjson::Document tree;
    tree.Parse(text.data(), done);
    const auto records = tree.IsObject() ? tree.FindMember("records") : tree.MemberEnd();
    return records != tree.MemberEnd() && records->value.IsArray() ? records->value.Size() : 0;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s scan FOLDER PACKAGE | read|parse|encode|save|dump PATH\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage(argv[0]);
    }
    const std::string mode = argv[1];
    const fs::path path = argv[2];
    if (mode == "scan" && argc == 4) {
        scanAndSave(argc, argv);
    } else if (mode == "dump") {
        for (const tarnvik::MediaRecord& record : kestrana::ScanPackage::read(path).records) {
            std::printf("%s\n", record.tabSeparatedLine().c_str());
        }
    } else if (mode == "read") {
        ScanFile file; // kept to the end, as a window keeps it
        timed([&] {
            file = kestrana::ScanPackage::read(path);
            return file.records.size();
        });
    } else if (mode == "parse") {
        timed([&] { return parse(path); });
    } else if (mode == "encode" || mode == "save") {
        const ScanFile file = kestrana::ScanPackage::read(path);
        const fs::path package = path.parent_path() / "Saved.kestrana";
        timed([&] {
            if (mode == "encode") {
                const std::string bytes = file.encoded();
                return bytes.empty() ? 0 : file.records.size();
            }
            kestrana::ScanPackage::write(file, package);
            return file.records.size();
        });
        fs::remove_all(package);
    } else {
        return usage(argv[0]);
    }
    // The process ends as the application does, keeping what it read.
    std::fflush(stdout);
    std::_Exit(0);
}
