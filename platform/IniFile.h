#pragma once
// A small INI text file of sections and "key=value" lines, read and written as the
// settings files of the device interfaces expect them: Booleans as 1 and 0, integers in
// decimal, CR LF line ends. A missing file reads as empty; a missing or unreadable value
// gives the default. Saving replaces the file only when complete.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ardeno::platform {

class IniFile {
public:
    explicit IniFile(std::string fileName);

    const std::string& fileName() const { return fileName_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def) const;
    std::int64_t readInteger(const std::string& section, const std::string& key, std::int64_t def) const;
    bool readBool(const std::string& section, const std::string& key, bool def) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, std::int64_t value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    // Writes the file; throws FileCreateError when it cannot be written.
    void save() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const std::string* find(const std::string& section, const std::string& key) const;

    std::string fileName_;
    std::vector<Section> sections_;
};

} // namespace ardeno::platform
