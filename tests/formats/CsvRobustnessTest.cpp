// Damaged tables give the program's own errors or nothing, never a crash, a hang or a foreign
// exception: mutations of real-looking tables, run under the sanitizers.

#include "formats/CsvReader.h"

#include "core/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>

using namespace ardeno;

TEST(CsvRobustness, MutatedTablesGiveOurErrorsOrRecords)
{
    test::ScopedPrompts prompts;
    // One seed for each kind of layout, so that small edits still reach the code behind each
    // header test. The 3000 rounds give each of the six seeds 500 turns.
    const std::string seeds[] = {
        "Wavelength (nm),%T\n400,1\n401,2\n402,3\n403,4\n404,5\n405,6\n406,7\n407,8\n",
        "quartz RT,,quartz 300K,\nWavelength (nm),Abs,Wavelength (nm),Abs,\n400,1,400,5,\n401,2,401,6,\n"
        "402,3,402,7,\n403,4,403,8,\n404,5,404,9,\n405,6,405,1,\n",
        "Wavelength,250,260,270\n300,-,-5,1.2E-3\n301,1,-,2\n302,2,7,3\n303,3,8,4\n304,1,1,1\n305,2,2,2\n",
        "\"Bruker AXS\"\nLabel,A\neV per channel,20\nChannel#,Counts\n1,1\n2,2\n3,3\n4,4\n5,5\n",
        "Pixel Index,Wavelength,Intensity\n0,400,5\n1,401,6\n2,402,7\n3,403,8\n4,404,9\n5,405,1\n",
        "x;a;b;c\n1;2,5;3;4\n2;2,5;3;4\n3;2,5;3;4\n4;2,5;3;4\n5;2,5;3;4\nPEAK\n\nVALUE TABLE\nx\n1;2\n",
    };
    const char alphabet[] = ",;.\t -X\"\r\n0123456789eE+PEAKLabel#";
    // A fixed seed and plain remainders repeat the same edits in each run, so a failing table can
    // be reproduced.
    std::mt19937 random(20261217);
    int errors = 0, records = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[static_cast<std::size_t>(round) % std::size(seeds)];
        const int edits = 1 + static_cast<int>(random() % 6);
        // Deletions can use up the text, and a remainder by a size of zero is undefined, hence the
        // check before each edit.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            // The subtraction keeps the terminating zero of the literal out of the choice.
            case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            default: text.erase(at, 1 + random() % 8); break;
            }
        }
        // Gives -1, 0 or 1, which includes closing the question without an answer.
        prompts->choiceAnswers = {static_cast<int>(random() % 3) - 1};
        SpekList list;
        try {
            // Only Error is caught, so any other exception fails the test.
            LoadCsvText(list, text, "/tmp/fuzz.csv", round % 2 == 1);
        } catch (const Error&) {
            ++errors;
        }
        // The check also runs after an error, because records appended before it stay in the list
        // and must be complete too.
        for (const auto& s : list) {
            ASSERT_GE(s->OrdinatenWerte.size(), 4u) << text;
            ASSERT_EQ(s->AnzahlWerte, static_cast<int>(s->OrdinatenWerte.size())) << text;
            ASSERT_NE(s->dX, 0) << text;
        }
        records += static_cast<int>(list.size());
    }
    // Both outcomes occur, so the mutations reach past the header.
    EXPECT_GT(errors, 0);
    EXPECT_GT(records, 0);
}
