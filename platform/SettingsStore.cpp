#include "platform/SettingsStore.h"

#include "core/Errors.h"

#include <QSettings>
#include <QStringList>

#include <charconv>
#include <limits>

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

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::optional<long long> parseWhole(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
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
    const QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quellmark", "Ardeno");
    return s.fileName();
}

SettingsStore::SettingsStore(std::string_view group)
{
    if (rootFolder().isEmpty())
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Quellmark", "Ardeno");
    else
        settings_ = std::make_unique<QSettings>(settingsFilePath(), QSettings::NativeFormat);
    // Only the user's own file: no values from system-wide files.
    settings_->setFallbacksEnabled(false);
    settings_->beginGroup(key(group));
}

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
    const auto text = readText(name);
    if (!text)
        return std::nullopt;
    const std::string_view t = trimmed(*text);
    if (equalsNoCase(t, "true"))
        return true;
    if (equalsNoCase(t, "false"))
        return false;
    if (const auto n = parseWhole(t); n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
        return *n != 0;
    return std::nullopt;
}

std::optional<int> SettingsStore::readInt(std::string_view name) const
{
    const auto text = readText(name);
    if (!text)
        return std::nullopt;
    const std::string_view t = trimmed(*text);
    if (equalsNoCase(t, "true"))
        return 1;
    if (equalsNoCase(t, "false"))
        return 0;
    const auto n = parseWhole(t);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<double> SettingsStore::readDouble(std::string_view name) const
{
    const auto text = readText(name);
    if (!text)
        return std::nullopt;
    std::string t(trimmed(*text));
    if (t.find('.') == std::string::npos) {
        const auto comma = t.find(',');
        if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos)
            t[comma] = '.';
    }
    std::string_view s = t;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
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
    settings_->remove(QString());
}

void SettingsStore::sync()
{
    settings_->sync();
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
