/*
 * Holds an INI file in memory as an ordered list of sections with their key and value pairs. The
 * constructor parses the file once; reads and writes then work on that list alone, and nothing
 * reaches the disk until save. The typed readers and writers all go through the string form, and
 * names are compared without regard to ASCII case.
 */
#include "platform/IniFile.h"

#include "core/FileIO.h"

#include <QFile>

#include <algorithm>
#include <charconv>

namespace ardeno::platform {

namespace {

std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Only a to z are folded, so bytes of UTF-8 letters outside ASCII must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return up(x) == up(y);
    });
}

} // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName))
{
    QFile file(QString::fromStdString(fileName_));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Settings files are small; a larger one is not of ours and reads as empty.
    if (file.size() > (1 << 20))
        return;
    const QByteArray bytes = file.readAll();
    Section* current = nullptr;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const std::string line = trimmed(std::string_view(rawLine.constData(), static_cast<std::size_t>(rawLine.size())));
        if (line.empty() || line[0] == ';')
            continue;
        // A lone "[" cannot pass both tests, so the line has at least two characters here and
        // size() - 2 does not wrap.
        if (line.front() == '[' && line.back() == ']') {
            sections_.push_back({trimmed(std::string_view(line).substr(1, line.size() - 2)), {}});
            // Taken anew after each push_back, which may move the sections and leave an older
            // pointer dangling.
            current = &sections_.back();
            continue;
        }
        const auto eq = line.find('=');
        // Entries ahead of the first section header belong nowhere and are dropped.
        if (!current || eq == std::string::npos)
            continue;
        // Only the first '=' separates, and the value keeps its leading blanks: "Key = a=b" gives
        // the key "Key" and the value " a=b".
        current->values.emplace_back(trimmed(std::string_view(line).substr(0, eq)), line.substr(eq + 1));
    }
}

// The first match in file order wins, also when a section or key occurs twice. The pointer leads
// into sections_ and holds only until the next write.
const std::string* IniFile::find(const std::string& section, const std::string& key) const
{
    for (const Section& s : sections_)
        if (sameName(s.name, section))
            for (const auto& [k, v] : s.values)
                if (sameName(k, key))
                    return &v;
    return nullptr;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const
{
    const std::string* v = find(section, key);
    return v ? *v : def;
}

std::int64_t IniFile::readInteger(const std::string& section, const std::string& key, std::int64_t def) const
{
    const std::string* v = find(section, key);
    if (!v)
        return def;
    const std::string text = trimmed(*v);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // The number must fill the whole trimmed text: " 12 " gives 12, while "12x", "+5" or a value
    // beyond 64 bits gives the default.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() ? value : def;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const
{
    // Any integer but 0 counts as true; a word such as "true" is no integer and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    auto s = std::ranges::find_if(sections_, [&](const Section& x) { return sameName(x.name, section); });
    if (s == sections_.end()) {
        sections_.push_back({section, {}});
        s = sections_.end() - 1;
    }
    // A value keeps its text on one line.
    std::string clean = value;
    std::ranges::replace(clean, '\r', ' ');
    std::ranges::replace(clean, '\n', ' ');
    // An existing key keeps its spelling and place, and only its value changes.
    for (auto& [k, v] : s->values)
        if (sameName(k, key)) {
            v = clean;
            return;
        }
    s->values.emplace_back(key, clean);
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int64_t value)
{
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

// Writes only what sections_ holds, so comment lines and others skipped on reading do not appear
// in the new file.
void IniFile::save() const
{
    std::string text;
    for (const Section& s : sections_) {
        text += "[" + s.name + "]\r\n";
        for (const auto& [k, v] : s.values)
            text += k + "=" + v + "\r\n";
        text += "\r\n";
    }
    writeFileAtomically(fileName_, text);
}

} // namespace ardeno::platform
