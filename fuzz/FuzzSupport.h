#pragma once
// What every fuzz target shares.
//
// A target is fuzz/<Name>Fuzz.cpp defining LLVMFuzzerTestOneInput: it calls setUp(), installs
// InputPrompts for the input, and hands the bytes to a reader inside acceptOnlyOwnErrors(), so
// that any other exception, a crash or a sanitizer report ends the run. Readers that take a
// file name get one from InputFile.
//
// Seeds: a line "// fuzz-seeds: ext ext ..." in the target names the extensions of the sample
// files (../shared/samples, looked for at run time) that scripts/fuzz.sh hands it as its
// starting corpus ("*" for every sample). With "// fuzz-seed-form: extension-line" each seed
// starts with the sample's extension and a line feed (see splitExtensionLine). Small fixtures
// of our own may lie in fuzz/corpus/<Name>Fuzz/. A target links the formats library; a line
// "// fuzz-libraries: database ..." names the further library folders it needs.

#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Spectrum.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace ardeno::fuzz {

// A folder of our own below the system's temporary folder, removed when the process ends.
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ardeno-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return pattern;
    }();
    return folder;
}

// Once per process: an application object, the core's start values, a point decimal separator,
// and data and settings folders of our own (nothing touches the user's files).
inline void setUp()
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "ardeno_fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        initCoreSettings();
        numberSettings() = NumberSettings{'.', ',', ','};
        const QString scratch = QString::fromStdString(scratchFolder());
        platform::initFolders(scratch + "/Ardeno");
        platform::setSettingsRoot(scratch + "/config");
        initOptions();
        // The readers bind their vendor library (the simulated one here) for each file and
        // let it go again; libFuzzer cannot follow an instrumented library that is unloaded
        // while it runs, so every library of the driver folder stays mapped for the process.
        const QDir drivers(QString::fromStdString(platform::driverFolder()));
        for (const QString& file : drivers.entryList({"lib*.so"}, QDir::Files))
            (void)::dlopen(drivers.filePath(file).toUtf8().constData(), RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)ready;
}

// Answers every question from a sequence seeded with the input's first byte, so that one input
// always takes the same path and the fuzzer can reach every answer by changing that byte.
class InputPrompts : public Prompts {
public:
    explicit InputPrompts(const std::uint8_t* data, std::size_t size)
        : state_(0x9E3779B97F4A7C15ull * (size ? data[0] + 1u : 1u))
    {
        setPrompts(this);
    }
    ~InputPrompts() override { setPrompts(nullptr); }
    InputPrompts(const InputPrompts&) = delete;
    InputPrompts& operator=(const InputPrompts&) = delete;

    void showMessage(const std::string&) override {}
    bool askYesNo(const std::string&, bool) override { return next() & 1; }
    int askChoice(const std::string&, const std::string&, const std::vector<std::string>& options, int) override
    {
        // -1 (cancel) or one of the options.
        return static_cast<int>(next() % (options.size() + 1)) - 1;
    }
    std::optional<std::string> askText(const std::string&, const std::string&, const std::string& defaultText) override
    {
        if (next() & 1)
            return std::nullopt;
        return defaultText;
    }
    AxisTypeAnswer askAxisTypes(const AxisTypeQuery& query) override
    {
        AxisTypeAnswer a;
        a.applied = next() & 1;
        a.xIndex = static_cast<int>(next() % (query.xItems.size() + 1)) - 1;
        a.yIndex = static_cast<int>(next() % (query.yItems.size() + 1)) - 1;
        a.sameForAll = next() & 1;
        return a;
    }

private:
    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

// Runs f; the program's own errors are the expected outcome of bad input and end quietly,
// anything else escapes and ends the run as a fault.
template <class F>
void acceptOnlyOwnErrors(F&& f)
{
    try {
        f();
    } catch (const ardeno::Error&) {
    }
}

// The input as a file with the given extension (without "."), for readers that take a file
// name. The file is rewritten for every input and removed with the scratch folder.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size, std::string_view extension)
        : path_(scratchFolder() + "/input" + (extension.empty() ? "" : ".") + std::string(extension))
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::perror(path_.c_str());
            std::abort();
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) {
                std::perror(path_.c_str());
                std::abort();
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~InputFile() { ::unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// An input of the form "<extension>\n<content>": the extension (at most 16 letters, digits,
// '_' or '-'; empty when the first line is anything else) and the content after the line feed
// (the whole input when there is no such line).
struct ExtensionAndContent {
    std::string extension;
    const std::uint8_t* data;
    std::size_t size;
};

inline ExtensionAndContent splitExtensionLine(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && i <= 16; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            return {std::string(reinterpret_cast<const char*>(data), i), data + i + 1, size - i - 1};
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok)
            break;
    }
    return {std::string(), data, size};
}

// Readers of a file with companion files (a library and its names, say) take one input holding
// all of them, each companion after the line "\n--companion--\n": the parts in order, at most
// maxParts (the last takes the rest of the input).
inline constexpr std::string_view CompanionSeparator = "\n--companion--\n";

inline std::vector<std::span<const std::uint8_t>> splitCompanions(const std::uint8_t* data, std::size_t size,
                                                                   std::size_t maxParts)
{
    std::vector<std::span<const std::uint8_t>> parts;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = all.find(CompanionSeparator, start);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(data + start, at - start);
        start = at + CompanionSeparator.size();
    }
    parts.emplace_back(data + start, size - start);
    return parts;
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Hands the input's bytes to a reader of bytes in memory, read(list, bytes), with the questions
// answered from the input. The program's own errors end quietly; every record appended must
// hold as many values as it says.
template <class Read>
void readRecordsFromBytes(const std::uint8_t* data, std::size_t size, Read&& read)
{
    setUp();
    InputPrompts prompts(data, size);
    SpekList list;
    acceptOnlyOwnErrors([&] { read(list, std::span<const std::uint8_t>(data, size)); });
    for (const SpekPtr& s : list)
        if (static_cast<std::size_t>(s->AnzahlWerte) != s->OrdinatenWerte.size())
            std::abort();
}

// The same for a reader of text in memory, read(list, text).
template <class Read>
void readRecordsFromText(const std::uint8_t* data, std::size_t size, Read&& read)
{
    readRecordsFromBytes(data, size, [&](SpekList& list, std::span<const std::uint8_t> bytes) {
        read(list, asText(bytes.data(), bytes.size()));
    });
}

// Readers that read a file piece by piece must give what their reader of the same bytes in
// memory gives: readBytes(list, bytes, name) and readFile(list, name) on the input, the same
// records (values to the bit) and the same error text. Aborts where they differ.
template <class ReadBytes, class ReadFile>
void compareFileWithBytes(const std::uint8_t* data, std::size_t size, std::string_view extension,
                          ReadBytes&& readBytes, ReadFile&& readFile)
{
    setUp();
    const InputFile file(data, size, extension);
    const auto run = [&](auto&& read) {
        InputPrompts prompts(data, size);
        SpekList list;
        std::string error;
        try {
            read(list);
        } catch (const ardeno::Error& e) {
            error = e.what();
        }
        return std::pair(std::move(list), error);
    };
    const auto [fromBytes, bytesError] =
        run([&](SpekList& list) { readBytes(list, std::span<const std::uint8_t>(data, size), file.path()); });
    const auto [fromFile, fileError] = run([&](SpekList& list) { readFile(list, file.path()); });
    if (bytesError != fileError || fromBytes.size() != fromFile.size())
        std::abort();
    for (std::size_t r = 0; r < fromBytes.size(); ++r) {
        const Spek_Type &b = *fromBytes[r], &f = *fromFile[r];
        const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        if (b.AnzahlWerte != f.AnzahlWerte || b.OrdinatenWerte.size() != f.OrdinatenWerte.size() ||
            !same(b.StartX, f.StartX) || !same(b.dX, f.dX) || b.Text1 != f.Text1 || b.LogText != f.LogText)
            std::abort();
        if (!b.OrdinatenWerte.empty() &&
            std::memcmp(b.OrdinatenWerte.data(), f.OrdinatenWerte.data(), 8 * b.OrdinatenWerte.size()) != 0)
            std::abort();
    }
}

} // namespace ardeno::fuzz
