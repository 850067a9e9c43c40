/*
 * Builds the message texts of the error classes and hands each throw site's location down to the
 * Error base, which keeps it apart from what().
 */
#include "core/Errors.h"

#include "core/Text.h"

namespace ardeno {

Error::Error(const std::string& text, std::source_location where)
    : std::runtime_error(text), where_(where)
{
}

ConvertError ConvertError::notAFloat(std::string_view text, std::source_location where)
{
    // where is passed on explicitly; left to its default it would name this line instead of the
    // caller's. The text goes through quotableText because it can come from outside data.
    return ConvertError("'" + quotableText(text) + "' is not a valid floating point value", where);
}

ConvertError ConvertError::notAnInteger(std::string_view text, std::source_location where)
{
    return ConvertError("'" + quotableText(text) + "' is not a valid integer value", where);
}

ListIndexError::ListIndexError(long long index, std::source_location where)
    : Error("List index out of bounds (" + std::to_string(index) + ")", where)
{
}

FileOpenError::FileOpenError(const std::string& path, const std::string& reason, std::source_location where)
    : Error("Cannot open file \"" + path + "\". " + reason, where)
{
}

FileCreateError::FileCreateError(const std::string& path, const std::string& reason, std::source_location where)
    : Error("Cannot create file \"" + path + "\". " + reason, where)
{
}

} // namespace ardeno
