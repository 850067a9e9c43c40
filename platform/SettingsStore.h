#pragma once
// The program's settings store: the user's settings file (native format, organisation
// "Quellmark", application "Ardeno": ~/.config/Quellmark/Ardeno.conf) with one group per
// key of the original registry ("Options", "Recent", "Palettes") and the value names
// unchanged.
//
// Each value has one of four kinds: Boolean, 32-bit integer, double, text. Values are
// written in a form that does not depend on the locale or on the program's number
// separators (doubles as their shortest exact decimal text with '.'), so a file written
// under a comma separator reads back identically under a point separator. Each reader
// returns nothing when the value is missing or is not of its kind; contains() tells a
// missing value from a stored one (an empty text is a stored value).

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

namespace ardeno::platform {

// The folder below which the settings file lies as Quellmark/Ardeno.conf. Empty (the
// default): the user's configuration folder. Tests point it at a temporary folder.
void setSettingsRoot(const QString& folder);
QString settingsRoot();
// The settings file that stores use now.
QString settingsFilePath();

class SettingsStore {
public:
    static constexpr std::string_view OptionsGroup = "Options";
    static constexpr std::string_view RecentGroup = "Recent";
    static constexpr std::string_view PalettesGroup = "Palettes";

    // The values of one group of the settings file.
    explicit SettingsStore(std::string_view group);
    // Writes what is still pending; a failure here is lost: call sync() to learn of it.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // False when the file exists but could not be read or parsed.
    bool readable() const;
    // Whether the group holds any value (a first start has none).
    bool groupExists() const;
    bool contains(std::string_view name) const;
    // The names of the group's values, sorted.
    std::vector<std::string> names() const;

    // A Boolean is read from "true"/"false" or from an integer (non-zero is true).
    std::optional<bool> readBool(std::string_view name) const;
    // A whole number of the 32-bit range; "true"/"false" read as 1/0.
    std::optional<int> readInt(std::string_view name) const;
    // A finite number ("inf" and "nan" are not numbers here); a single ',' is taken as the
    // decimal separator when there is no '.'.
    std::optional<double> readDouble(std::string_view name) const;
    // Any stored value as text (UTF-8).
    std::optional<std::string> readText(std::string_view name) const;

    void writeBool(std::string_view name, bool value);
    void writeInt(std::string_view name, int value);
    void writeDouble(std::string_view name, double value);
    void writeText(std::string_view name, std::string_view utf8);
    void remove(std::string_view name);
    // Removes every value of the group.
    void clear();

    // Writes the file now. Throws FileCreateError when it cannot be written.
    void sync();

    QString filePath() const;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace ardeno::platform
