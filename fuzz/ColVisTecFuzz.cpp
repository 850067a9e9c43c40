// ColVisTec measurements (.wl and its numbered data files). The input holds the files one
// after the other, separated by NUL bytes: the wavelength file, then input_00001.dat,
// input_00002.dat, ... (at most 8).

#include "fuzz/FuzzSupport.h"

#include "formats/ColVisTec.h"

#include <filesystem>
#include <memory>

using namespace ardeno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::readRecordsFromBytes(data, size, [](SpekList& list, std::span<const std::uint8_t> bytes) {
        std::vector<std::span<const std::uint8_t>> parts;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= bytes.size() && parts.size() < 9; ++i) {
            if (i == bytes.size() || bytes[i] == 0) {
                parts.push_back(bytes.subspan(start, i - start));
                start = i + 1;
            }
        }
        const fuzz::InputFile wl(parts[0].data(), parts[0].size(), "wl");
        std::vector<std::unique_ptr<fuzz::InputFile>> dataFiles;
        for (std::size_t k = 1; k < parts.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "_%05zu.dat", k);
            // InputFile names its file "input.<extension>"; the data files are "input_NNNNN.dat".
            const std::string path = fuzz::scratchFolder() + "/input" + name;
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f)
                std::abort();
            if (!parts[k].empty() && std::fwrite(parts[k].data(), 1, parts[k].size(), f) != parts[k].size())
                std::abort();
            std::fclose(f);
        }
        const auto removeDataFiles = [&] {
            for (std::size_t k = 1; k < parts.size(); ++k) {
                char name[32];
                std::snprintf(name, sizeof name, "_%05zu.dat", k);
                std::remove((fuzz::scratchFolder() + "/input" + name).c_str());
            }
        };
        try {
            LoadColVisTecFile(list, wl.path());
        } catch (...) {
            removeDataFiles();
            throw;
        }
        removeDataFiles();
    });
    return 0;
}
