#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnvik {

// A compact, streaming JSON writer that produces exactly the bytes Kestrana stores:
// no white space, "/" escaped as "\/", non-ASCII written as UTF-8 (ill-formed bytes as
// U+FFFD), control characters as \b \f \n \r \t or \u00xx. Callers write object keys in the
// order they want them (sorted, for the scan file). Doubles use the shortest digits that read
// back to the same value, laid out as the Swift-written files lay them out: plain decimal
// ("24", "2.8", "0.0001", "-0"; a whole value has no fraction) from 1e-4 up to 2^53, and
// exponential with a signed exponent of at least two digits outside that range ("1e-07",
// "1e+21", "5e-324"). A non-finite double is a writer error (throws std::invalid_argument),
// as a JSON number cannot hold it.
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
    // Forgets the text written so far, once it is handed on, but not where writing stands: a
    // large document goes out a piece at a time.
    void clearText() { out_.clear(); }

private:
    void separate();

    std::string out_;
    bool needsComma_ = false;
};

} // namespace tarnvik
