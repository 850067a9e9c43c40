#pragma once
// The first spectrum of every shared sample file a writer can take again.

#include "formats/OpenPipeline.h"
#include "core/Errors.h"
#include "core/Spectrum.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ardeno::test {

struct SampleSpectrum {
    SpekPtr spectrum;
    std::string folder;             // jcamp_dx or spc
    std::filesystem::path path;
};

// The first spectrum of each file in the sample folders jcamp_dx and spc under root that
// loads and holds at least two points; image spectra (type 7) and files the program
// refuses are passed over.
inline std::vector<SampleSpectrum> sampleSpectra(const std::string& root)
{
    std::vector<SampleSpectrum> found;
    for (const char* folder : {"jcamp_dx", "spc"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root + "/" + folder)) {
            SpekList list;
            try {
                list = LoadSpectrumListFromFile(entry.path().string());
            } catch (const Error&) {
                continue;
            }
            if (list.empty() || list.front()->AnzahlWerte < 2 || list.front()->Typ == 7)
                continue;
            found.push_back({std::move(list.front()), folder, entry.path()});
        }
    }
    return found;
}

} // namespace ardeno::test
