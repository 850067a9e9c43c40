// Damaged tables give the program's own errors or nothing, never a crash, a hang or a foreign
// exception: mutations of real-looking tables, run under the sanitizers.

#include "formats/AsciiTextReader.h"
#include "formats/CsvReader.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <random>

using namespace ardeno;

namespace {

// Mutates each seed in turn `rounds` times and reads it; returns the errors and records seen.
std::pair<int, int> mutateAndRead(const std::vector<std::string>& seeds, int rounds, std::string_view alphabet,
                                  const std::function<void(SpekList&, const std::string&, int)>& read)
{
    // The fixed seed makes each run draw the same edits, so a failure seen once comes back on the
    // next run.
    std::mt19937 random(20261217);
    int errors = 0, records = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string text = seeds[static_cast<std::size_t>(round) % seeds.size()];
        // One to six edits per text: few enough that much of the table survives and the reader
        // gets past its first checks in some rounds.
        const int edits = 1 + static_cast<int>(random() % 6);
        // Erasing can use up the whole text. The test for empty must come before the next draw,
        // since the remainder by a size of 0 is undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            // One draw in three overwrites a character, one inserts one and one erases 1 to 8. An
            // erase near the end stops at the end of the string, so it needs no bounds of its own.
            switch (random() % 3) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            default: text.erase(at, 1 + random() % 8); break;
            }
        }
        SpekList list;
        try {
            // Only the program's Error is caught. A standard exception such as std::out_of_range
            // leaves the function and fails the test, which is the point of the exercise.
            read(list, text, round);
        } catch (const Error&) {
            ++errors;
        }
        // The list is declared outside the try block, so records that were added before an error
        // are checked too. The mutated text is printed with each failure so that the input can be
        // replayed.
        for (const auto& s : list) {
            EXPECT_GE(s->OrdinatenWerte.size(), 4u) << text;
            EXPECT_EQ(s->AnzahlWerte, static_cast<int>(s->OrdinatenWerte.size())) << text;
            EXPECT_NE(s->dX, 0) << text;
        }
        records += static_cast<int>(list.size());
    }
    return {errors, records};
}

// Joins count rows, calling line with 0 to count - 1 and ending each with CR LF, the last one
// included.
std::string lines(int count, const std::function<std::string(int)>& line)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += line(k) + "\r\n";
    return text;
}

} // namespace

TEST(TextTableRobustness, MutatedTablesGiveOurErrorsOrRecords)
{
    test::ScopedPrompts prompts;
    // The tables differ in what the reader must recognise: a plain pair of columns, paired columns
    // with names above them, dashes for absent numbers, a quoted preamble, an index column, and
    // decimal commas with further sections behind the data.
    const std::string seeds[] = {
        "Wavelength (nm),%T\n400,1\n401,2\n402,3\n403,4\n404,5\n405,6\n406,7\n407,8\n",
        "quartz RT,,quartz 300K,\nWavelength (nm),Abs,Wavelength (nm),Abs,\n400,1,400,5,\n401,2,401,6,\n"
        "402,3,402,7,\n403,4,403,8,\n404,5,404,9,\n405,6,405,1,\n",
        "Wavelength,250,260,270\n300,-,-5,1.2E-3\n301,1,-,2\n302,2,7,3\n303,3,8,4\n304,1,1,1\n305,2,2,2\n",
        "\"Bruker AXS\"\nLabel,A\neV per channel,20\nChannel#,Counts\n1,1\n2,2\n3,3\n4,4\n5,5\n",
        "Pixel Index,Wavelength,Intensity\n0,400,5\n1,401,6\n2,402,7\n3,403,8\n4,404,9\n5,405,1\n",
        "x;a;b;c\n1;2,5;3;4\n2;2,5;3;4\n3;2,5;3;4\n4;2,5;3;4\n5;2,5;3;4\nPEAK\n\nVALUE TABLE\nx\n1;2\n",
    };
    const auto [errors, records] =
        mutateAndRead({std::begin(seeds), std::end(seeds)}, 3000, ",;.\t -X\"\r\n0123456789eE+PEAKLabel#",
                      [&](SpekList& list, const std::string& text, int round) {
                          // The prepared answer runs through -1, 0 and 1: round 4 gives 4 % 3 - 1
                          // = 0. It must be set before the load that may ask for it.
                          prompts->choiceAnswers = {round % 3 - 1};
                          LoadCsvText(list, text, "/tmp/fuzz.csv", round % 2 == 1);
                      });
    // Both outcomes occur, so the mutations reach past the header.
    EXPECT_GT(errors, 0);
    EXPECT_GT(records, 0);
}

TEST(TextTableRobustness, MutatedTextFilesGiveOurErrorsOrRecords)
{
    test::ScopedPrompts prompts;
    resetTextReaderChoices();
    // The last seed needs eleven fields per row to match its header: the pixel, the wavelength 400
    // + k and the nine constants.
    const std::vector<std::string> seeds = {
        "Wavelength [nm]\tAbsorbance\n" + lines(8, [](int k) { return std::to_string(400 + k) + "\t0." + std::to_string(k); }),
        "Name: leaf\nX Units: nanometers\nY Units: Reflectance\nMeasurement: 1\nnm;R\n" +
            lines(8, [](int k) { return std::to_string(500 + k) + ";0,5"; }),
        lines(8, [](int k) { return std::to_string(1000 - k) + " " + std::to_string(k * 3); }),
        "BWSpec 4\nx\nPixel;Wavelength;Wavenumber;Raman Shift;Dark;Reference;Raw data #1;Dark Subtracted #1;"
        "%TR #1;Absorbance #1;Irradiance\n" +
            lines(160, [](int k) { return std::to_string(k) + ";" + std::to_string(400 + k) + ";1;2;3;4;5;6;7;8;9"; }),
    };
    const auto [errors, records] =
        mutateAndRead(seeds, 1500, ";.,\t -X\r\n0123456789eE+NameUnits:Titles",
                      [&](SpekList& list, const std::string& text, int round) {
                          // The divisors 2, 8, 13 and 5 vary the four parts of the answer at
                          // different rates, so many combinations occur. The file name changes
                          // every third round, which lets each of the four seeds meet both
                          // extensions.
                          prompts->axisAnswers = {{round % 2 == 0, round % 8, round % 13, round % 5 == 0}};
                          LoadAsciiText(list, text, round % 3 == 0 ? "/tmp/fuzz.spz" : "/tmp/fuzz.txt", round % 4 != 0);
                      });
    EXPECT_GT(errors, 0);
    EXPECT_GT(records, 0);

    // Legacy .spk files are read from disk.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/fuzz.spk";
    const std::vector<std::string> spk = {
        "SPK\n10\nleaf\n01.01.2026\nnm\na\nb\nc\nd\n1\n1\n" +
            lines(8, [](int k) { return std::to_string(400 + k) + " 0.5"; }),
        "SPK\n1\nx\nTitles\n" + lines(8, [](int k) { return std::to_string(400 + k) + "\t0.5"; }),
    };
    const auto [spkErrors, spkRecords] =
        mutateAndRead(spk, 400, " .\n0123456789-eTitles", [&](SpekList& list, const std::string& text, int) {
            // Each round replaces the same file, so the loader sees just this round's text.
            writeFileAtomically(path, text);
            LoadSpkFile(list, path);
        });
    EXPECT_GT(spkErrors, 0);
    EXPECT_GT(spkRecords, 0);
}
