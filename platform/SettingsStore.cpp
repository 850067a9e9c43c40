/*
 * Keeps one group of a QSettings file open and turns its values into typed ones and back. A shared
 * root folder, empty until set, decides at construction which file a store opens. The typed
 * readers all end in readText(), which flattens what QSettings returns into one string, and then
 * parse that; readBool() goes through readInt(). The writers store plain strings, which QSettings
 * holds until it saves by itself or sync() is called, and only sync() turns a failure into an
 * exception.
 */
#include "platform/SettingsStore.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "core/Utils.h"

#include <QSettings>
#include <QStringList>

#include <charconv>

namespace ardeno::platform {

namespace {

QString& rootFolder()
{
    static QString root;
    return root;
}

QString key(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

void setSettingsRoot(const QString& folder)
{
    rootFolder() = folder;
}

QString settingsRoot()
{
    return rootFolder();
}

QString settingsFilePath()
{
    if (!rootFolder().isEmpty())
        return rootFolder() + "/Quellmark/Ardeno.conf";
    // This object is built only to ask Qt for the path, so the names must match those in the
    // constructor.
    const QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quellmark", "Ardeno");
    return s.fileName();
}

SettingsStore::SettingsStore(std::string_view group)
{
    // The root is looked at only here: a later setSettingsRoot() does not move a store that
    // already exists.
    if (rootFolder().isEmpty())
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Quellmark", "Ardeno");
    else
        settings_ = std::make_unique<QSettings>(settingsFilePath(), QSettings::NativeFormat);
    // Only the user's own file: no values from system-wide files.
    settings_->setFallbacksEnabled(false);
    // From here on every key is relative to the group, so no method names the group again.
    settings_->beginGroup(key(group));
}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::readable() const
{
    return settings_->status() == QSettings::NoError;
}

bool SettingsStore::groupExists() const
{
    return !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
}

bool SettingsStore::contains(std::string_view name) const
{
    return settings_->contains(key(name));
}

std::vector<std::string> SettingsStore::names() const
{
    // Only direct values are listed; keys inside nested groups are left out, though groupExists()
    // counts such groups.
    QStringList keys = settings_->childKeys();
    keys.sort();
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& k : keys)
        out.push_back(k.toStdString());
    return out;
}

std::optional<std::string> SettingsStore::readText(std::string_view name) const
{
    // QSettings gives an invalid variant for a missing key, which separates it from a stored empty
    // text.
    const QVariant v = settings_->value(key(name));
    if (!v.isValid())
        return std::nullopt;
    // A hand-edited value with an unquoted comma comes back as a list.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(',').toStdString();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray().toStdString();
    if (!v.canConvert<QString>())
        return std::nullopt;
    return v.toString().toStdString();
}

std::optional<bool> SettingsStore::readBool(std::string_view name) const
{
    // Words and numbers share one path: "true" becomes 1 and then true, "0" becomes false, and
    // text that is neither stays empty.
    if (const auto n = readInt(name))
        return *n != 0;
    return std::nullopt;
}

std::optional<int> SettingsStore::readInt(std::string_view name) const
{
    const auto text = readText(name);
    if (!text)
        return std::nullopt;
    // The trimmed, lower-case copy serves only to recognise the two words; the number parser gets
    // the text as stored.
    const std::string word = asciiLower(trimBlanks(*text));
    if (word == "true")
        return 1;
    if (word == "false")
        return 0;
    return tryStrToInt(*text);
}

std::optional<double> SettingsStore::readDouble(std::string_view name) const
{
    const auto text = readText(name);
    if (!text)
        return std::nullopt;
    // A hand-edited value may use a comma: one comma and no point make it the separator.
    const bool comma = text->find('.') == std::string::npos && CountChar(',', *text) == 1;
    // An unquoted 1,5 arrives as the list "1", "5", is joined to "1,5" by readText() and is parsed
    // with ','. "1,234.5" has a point and "1,2,3" has two commas, so both are parsed with '.'.
    return tryStrToFloat(*text, comma ? ',' : '.');
}

void SettingsStore::writeBool(std::string_view name, bool value)
{
    settings_->setValue(key(name), value ? QStringLiteral("true") : QStringLiteral("false"));
}

void SettingsStore::writeInt(std::string_view name, int value)
{
    settings_->setValue(key(name), QString::number(value));
}

void SettingsStore::writeDouble(std::string_view name, double value)
{
    // The shortest text that reads back as the same double, always with '.'.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars() writes no terminating zero, so the length comes from the end pointer. The longest
    // shortest form of a double has 24 characters, well within the buffer.
    const std::size_t length = ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0;
    settings_->setValue(key(name), QString::fromLatin1(buffer, static_cast<qsizetype>(length)));
}

void SettingsStore::writeText(std::string_view name, std::string_view utf8)
{
    settings_->setValue(key(name), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void SettingsStore::remove(std::string_view name)
{
    settings_->remove(key(name));
}

void SettingsStore::clear()
{
    // QSettings takes an empty key as the current group, so the other groups of the file stay.
    settings_->remove(QString());
}

void SettingsStore::sync()
{
    settings_->sync();
    // QSettings::sync() returns nothing; a failure shows only in the status afterwards.
    switch (settings_->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw FileCreateError(settings_->fileName().toStdString(), "Access denied.");
    case QSettings::FormatError:
        throw FileCreateError(settings_->fileName().toStdString(), "The settings file is damaged.");
    }
}

QString SettingsStore::filePath() const
{
    return settings_->fileName();
}

} // namespace ardeno::platform
