#pragma once
// The program's error kinds. Each carries the exact English text the user sees; the
// throw site's location goes to the log only.

#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ardeno {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text, std::source_location where = std::source_location::current());
    const std::source_location& where() const noexcept { return where_; }

private:
    std::source_location where_;
};

// A stream ended before the bytes asked for, or a file's content is inconsistent.
class ReadError : public Error {
public:
    explicit ReadError(const std::string& text = "Stream read error",
                       std::source_location where = std::source_location::current())
        : Error(text, where) {}
};

// A number text that does not convert. The message quotes the text cut to a readable length,
// control characters escaped (see quotableText).
class ConvertError : public Error {
public:
    using Error::Error;
    static ConvertError notAFloat(std::string_view text,
                                  std::source_location where = std::source_location::current());
    static ConvertError notAnInteger(std::string_view text,
                                     std::source_location where = std::source_location::current());
};

// Division by zero, logarithm of a number <= 0, singular matrices and the like.
class MathError : public Error {
public:
    explicit MathError(const std::string& text = "Invalid floating point operation",
                       std::source_location where = std::source_location::current())
        : Error(text, where) {}
};

class ListIndexError : public Error {
public:
    explicit ListIndexError(long long index, std::source_location where = std::source_location::current());
};

class FileOpenError : public Error {
public:
    FileOpenError(const std::string& path, const std::string& reason,
                  std::source_location where = std::source_location::current());
};

class FileCreateError : public Error {
public:
    FileCreateError(const std::string& path, const std::string& reason,
                    std::source_location where = std::source_location::current());
};

// Checks on outside data read as the invariant: enforce(count <= remaining).
inline void enforce(bool condition, std::source_location where = std::source_location::current())
{
    if (!condition)
        throw ReadError("Stream read error", where);
}

template <class E>
inline void enforce(bool condition, const E& error)
{
    if (!condition)
        throw error;
}

} // namespace ardeno
