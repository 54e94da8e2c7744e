#include "DocumentWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <new>
#include <thread>

namespace kestrana {

namespace {

DocumentError asDocumentError(std::exception_ptr failure, DocumentError::Code code) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const DocumentError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return {code, QCoreApplication::translate("DocumentWork",
                                                  "There is not enough memory for this document.")};
    } catch (const std::exception& error) {
        return {code, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {code, {}};
    }
}

} // namespace

void runDocumentWork(const std::function<void()>& work, DocumentError::Code code) {
    std::exception_ptr failure;
    QEventLoop loop;
    {
        // Ends before the loop does, so the loop is there when the thread tells it to stop.
        std::jthread thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
    }
    if (failure) {
        throw asDocumentError(std::move(failure), code);
    }
}

} // namespace kestrana
