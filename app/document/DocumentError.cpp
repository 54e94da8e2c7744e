#include "document/DocumentError.h"

namespace kestrana {

DocumentError::DocumentError(Code code, QString description)
    : std::runtime_error(description.isEmpty() ? std::string("corrupt scan document")
                                               : description.toStdString()),
      code_(code), description_(std::move(description)) {}

QString DocumentError::localizedDescription() const {
    if (!description_.isEmpty()) {
        return description_;
    }
    return tr("The file couldn’t be opened because it isn’t in the correct format.");
}

} // namespace kestrana
