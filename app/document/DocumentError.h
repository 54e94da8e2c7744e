#pragma once

#include <QCoreApplication>
#include <QString>
#include <stdexcept>

namespace kestrana {

// Why a scan document could not be read or written. The codes keep the meaning of the
// platform errors that the document system reports, so the window can word them alike.
class DocumentError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(DocumentError)

public:
    enum class Code {
        fileReadCorruptFile,           // not a scan document: no "document.json", or no contents
        fileReadUnknownStringEncoding, // written by a newer version; the description says so
        fileReadFailed,                // the file system refused the read
        dataCorrupted,                 // the JSON reader's complaint: syntax, a key, a type
        invalidValue,                  // the JSON writer cannot hold a value (a NaN number)
        fileWriteFailed,               // the file system refused the save
    };

    DocumentError(Code code, QString description);

    Code code() const { return code_; }
    // The error's own text; empty for a corrupt file, which has none.
    const QString& description() const { return description_; }
    // What to show the user: the error's own text, else the generic text of its code.
    QString localizedDescription() const;

private:
    Code code_;
    QString description_;
};

} // namespace kestrana
