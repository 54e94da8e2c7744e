#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnvik {

// A compact, streaming JSON writer that produces exactly the bytes Kestrana stores:
// no white space, "/" escaped as "\/", non-ASCII written as UTF-8, control characters as
// \b \f \n \r \t or \u00XX. Callers write object keys in the order they want them (sorted,
// for the scan file). Doubles use the shortest text that reads back to the same value, and
// a whole value is written without a fraction ("24", not "24.0"); a non-finite double is a
// writer error (throws std::invalid_argument), as a JSON number cannot hold it.
class JsonWriter {
public:
    void startObject();
    void endObject();
    void startArray();
    void endArray();
    void key(std::string_view name);
    void string(std::string_view value);
    void integer(std::int64_t value);
    void number(double value);
    void boolean(bool value);
    void null();

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    void separate();

    std::string out_;
    bool needsComma_ = false;
};

} // namespace tarnvik
