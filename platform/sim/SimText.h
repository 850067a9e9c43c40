#pragma once
// Texts the simulated vendor libraries hand out into a caller's buffer.

#include <algorithm>
#include <cstring>
#include <string>

namespace ardeno::sim {

// Copies text into out, cut to capacity - 1 bytes and the rest of the buffer zero. False,
// with nothing written, without a buffer of at least one byte.
inline bool copyText(const std::string& text, char* out, long long capacity)
{
    if (!out || capacity < 1)
        return false;
    const auto size = static_cast<std::size_t>(capacity);
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
    return true;
}

} // namespace ardeno::sim
