/*
 * Feeds small texts straight to the RRUFF and GGG readers and compares the resulting records, or
 * the kind of failure, with expected values. The GGG reader reports through the hooks in
 * statusFeedback(), which are shared state, so a GGG test installs a RecordedFeedback before it
 * reads, and the recorder clears the hooks when it goes out of scope. The last test writes real
 * files and loads them through LoadSpectrumListFromFile, so it also covers the choice of reader.
 */
#include "formats/RruffGggReaders.h"

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/StatusFeedback.h"
#include "formats/OpenPipeline.h"
#include "support/ReaderOutcome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

using namespace ardeno;
using test::Outcome;

namespace {

SpekList readRruff(const std::string& text, const std::string& name = "/data/quartz.rruff")
{
    SpekList list;
    LoadRruffText(list, text, name);
    return list;
}

// The status feedback of the main window, recorded: cursor pushes and pops, panel texts.
class RecordedFeedback {
public:
    // Both hooks capture this, so the recorder must stay in place while they are installed. A
    // balanced pair of busy calls ends with depth 0 and changes 2, which tells it apart from a
    // reader that left the cursor alone (0 and 0).
    RecordedFeedback()
    {
        statusFeedback().busyCursor = [this](bool busy) { depth += busy ? 1 : -1, ++changes; };
        statusFeedback().statusPanel = [this](int panel, const std::string& text) {
            panels.push_back(std::to_string(panel) + ":" + text);
        };
    }
    // Without this reset the hooks would outlive the object and later calls would write through a
    // dangling pointer.
    ~RecordedFeedback() { statusFeedback() = {}; }
    int depth = 0, changes = 0;
    std::vector<std::string> panels;
};

SpekList readGgg(const std::string& text)
{
    SpekList list;
    LoadGggText(list, text, "/data/run7/probe.ggg");
    return list;
}

const std::string RruffHeader = "##NAMES=Quartz\r\n"
                                "##RRUFFID=R040031\r\n"
                                "##LOCALITY=Hot Springs, Arkansas, USA\r\n"
                                "##OWNER=RRUFF\r\n"
                                "##DESCRIPTION=Colourless\r\n";

} // namespace

TEST(RruffReader, ReadsHeaderCommentsAndADescendingRamanAxis)
{
    // Shifts from 100 upward, ended by "##END" and a line after it; the file is far shorter
    // than the 31 lines the separator is judged on.
    const SpekList list =
        readRruff(RruffHeader + "100.0, 10\r\n400, 20\r\n700, 30\r\n1000, 40\r\n1200.0, 55\r\n##END=\r\n5, 5\r\n",
                  "/data/Quartz__R040031.rruff.rruff");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 39);
    EXPECT_EQ(s.Text4, "rruff_raman");
    EXPECT_EQ(s.Methode, method::Raman);
    EXPECT_EQ(s.xachse, xunit::RamanShift);
    EXPECT_EQ(s.yachse, yunit::Intensity);
    EXPECT_EQ(s.Text1, "Quartz__R040031"); // both extensions go
    EXPECT_EQ(s.Text2, "##NAMES=Quartz  ##RRUFFID=R040031");
    // The two joined lines have 52 characters and are cut to 50, so the text ends in
    // "##OWNER=RRU".
    EXPECT_EQ(s.Text3, std::string("##LOCALITY=Hot Springs, Arkansas, USA  ##OWNER=RRUFF").substr(0, 50));
    EXPECT_EQ(s.LogText.size(), 5u);
    EXPECT_EQ(s.LogText[4], "##DESCRIPTION=Colourless");
    EXPECT_DOUBLE_EQ(s.StartX, 1200);
    // The axis runs from the largest shift down: (100 - 1200) / (5 - 1) = -275. Five values also
    // show that the "5, 5" line after "##END" was not read.
    EXPECT_DOUBLE_EQ(s.dX, -275);
    ASSERT_EQ(s.AnzahlWerte, 5);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[0], 55);
    EXPECT_DOUBLE_EQ(s.OrdinatenWerte[4], 10);
    // 1200 - 275 = 925 lies between 700 (30) and 1000 (40).
    EXPECT_NEAR(s.OrdinatenWerte[1], 30 + 10 * 225.0 / 300, 1e-12);
}

TEST(RruffReader, EndsItsDataWhereTheFileSaysOrEnds)
{
    const struct {
        const char* name;
        std::string body;
        std::vector<double> values; // in file order
    } cases[] = {
        {"end tag", "1.0,1\n2.0,2\n3.0,3\n4.0,4\n##END=\n", {1, 2, 3, 4}},
        // Without "##END" the last line is a point like the others. (The separator of these
        // short files is judged on their last data line: "," needs a "." beside it.)
        {"no end tag", "1.0,1\n2.0,2\n3.0,3\n4.0,4", {1, 2, 3, 4}},
        {"no end tag, line end", "1.0,1\n2.0,2\n3.0,3\n4.0,4\n", {1, 2, 3, 4}},
        {"line without the separator", "1.0,1\n2.0,2\n3.0,3\n4.0,4\nremark\n5.0,5\n", {1, 2, 3, 4}},
        // A comma without a y value, and lines of separators only, add no pair.
        {"x without y", "1.0,1\n150.0,\n2.0,2\n,\n,,\n3.0,3\n4.0,4\n", {1, 2, 3, 4}},
        {"blank separator", "1.0 1\n2.0 2\n3.0 3\n4.0 4\n", {1, 2, 3, 4}},
    };
    // In the "line without the separator" case reading stops at "remark", so the valid pair behind
    // it is lost; incomplete pairs such as "150.0," are skipped and reading goes on.
    for (const auto& c : cases) {
        const SpekList list = readRruff(RruffHeader + c.body);
        ASSERT_EQ(list.size(), 1u) << c.name;
        // Records run from high x to low x. The x values are evenly spaced by 1, so resampling
        // hits the points themselves and the vectors can be compared exactly.
        std::vector<double> v = list[0]->OrdinatenWerte;
        std::reverse(v.begin(), v.end());
        EXPECT_EQ(v, c.values) << c.name;
    }
}

TEST(RruffReader, JudgesTheSeparatorOnLine30)
{
    // 30 lines of header and data, then the sample line.
    std::string head = RruffHeader;
    // The 5 lines of RruffHeader and these 25 put the sample at index 30, counted from zero.
    // Changing the number of header lines would move another line into the place that is judged.
    for (int i = 0; i < 25; ++i)
        head += "##NOTE=" + std::to_string(i) + "\n";
    const struct {
        const char* sample;
        const char* data; // four points in the sample's notation
    } cases[] = {
        {"150.5,1234", "1.5,1\n2.5,2\n3.5,3\n4.5,4\n"},
        {"150,5;1234", "1,5;1\n2,5;2\n3,5;3\n4,5;4\n"},
        {"150.5 1234", "1.5 1\n2.5 2\n3.5 3\n4.5 4\n"},
    };
    for (const auto& c : cases) {
        const SpekList list = readRruff(head + c.sample + "\n" + c.data);
        ASSERT_EQ(list.size(), 1u) << c.sample;
        // The sample line is itself a data point, so it adds one to the four below it. Its x of
        // 150.5 is the largest, where the descending axis starts.
        EXPECT_EQ(list[0]->AnzahlWerte, 5) << c.sample;
        EXPECT_DOUBLE_EQ(list[0]->StartX, 150.5) << c.sample;
    }
}

TEST(RruffReader, BadInputGivesItsErrorOrNothing)
{
    // Fewer than four points, or points that share one x, give no record, while a field that is no
    // number is a conversion error. "2.0,2.5,7.5" splits at the first comma and leaves "2.5,7.5"
    // as y. The noise string has an explicit length because it holds a zero byte, at which a plain
    // C string would end.
    const struct {
        const char* name;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"three points", RruffHeader + "1.0,1\n2.0,2\n3.0,3\n##END=\n", Outcome::Nothing},
        {"header only", RruffHeader, Outcome::Nothing},
        {"empty file", "", Outcome::Nothing},
        {"third column joined to y", RruffHeader + "1.0,1\n2.0,2.5,7.5\n3.0,3\n4.0,4\n", Outcome::ConvertError},
        {"text as y", RruffHeader + "1.0,1\n2.0,abc\n3.0,3\n4.0,4\n", Outcome::ConvertError},
        {"all x equal", RruffHeader + "1.0,1\n1.0,2\n1.0,3\n1.0,4\n", Outcome::Nothing},
        {"binary noise", std::string("##\0\xff\x01,\x02\n", 9) + "\xfe,\n", Outcome::Nothing},
    };
    for (const auto& c : cases)
        test::expectOutcome([&] { return readRruff(c.text); }, c.outcome, c.name);
}

TEST(GggReader, ReadsTagsAndAnAxisOfTheGivenStep)
{
    RecordedFeedback feedback;
    const SpekList list = readGgg("<probe> P7\n<aufloesung> 0.5\n<fwl>  337.1 \n<temp>77\n<datum>12.03.2004\n"
                                  "<lms>Ethanol\n# Begin data\n412.5 17.25\n413 18\n  413.5   19.5  x\n");
    ASSERT_EQ(list.size(), 1u);
    const Spek_Type& s = *list[0];
    EXPECT_EQ(s.Typ, 22);
    EXPECT_EQ(s.Methode, method::Fluorescence);
    EXPECT_EQ(s.xachse, xunit::Nanometer);
    EXPECT_EQ(s.yachse, yunit::Intensity);
    EXPECT_EQ(s.DateiName, "/data/run7/probe.ggg");
    // This comes from the file name probe.ggg; the content of the <probe> tag, P7, does not appear
    // in it.
    EXPECT_EQ(s.Text1, "probe");
    EXPECT_EQ(s.Text4, "unknown");
    EXPECT_EQ(s.Text3, "337.1");
    EXPECT_EQ(s.Wellenlaenge, 337.1);
    EXPECT_EQ(s.Text2, "77");
    EXPECT_EQ(s.Temperatur, 77);
    EXPECT_EQ(s.Datum, "12.03.2004");
    EXPECT_EQ(s.Loesungsmittel, "Ethanol");
    EXPECT_EQ(s.StartX, 412.5);
    // The step is the <aufloesung> value, not a difference of x values. In the last data line the
    // extra blanks and the third column are ignored.
    EXPECT_EQ(s.dX, 0.5);
    EXPECT_EQ(s.OrdinatenWerte, (std::vector<double>{17.25, 18, 19.5}));
    EXPECT_EQ(s.AnzahlWerte, 3); // no four-value minimum
    EXPECT_EQ(feedback.depth, 0);
    EXPECT_EQ(feedback.changes, 2);
    EXPECT_EQ(feedback.panels, (std::vector<std::string>{"1: "}));
}

TEST(GggReader, ScalesByTheDetectorKind)
{
    RecordedFeedback feedback;
    const auto read = [](const std::string& typ, const std::string& values) {
        SpekList list = readGgg("<typ>" + typ + "\n<temp>300\n<fwl>532.5\n# Begin data\n" + values);
        return std::move(list.at(0));
    };
    // The values expected for polccdf fit (v - 1000) / 2000: 0 gives -0.5, 1800 gives 0.4 and 1000
    // gives 0. The ccde kinds are divided by 10, the ccdf kinds by 1000, and plain ccd stays as it
    // is, without a title suffix.
    const struct {
        const char* typ;
        const char* values;
        std::vector<double> expected;
        int typCode;
        bool suffix;
    } cases[] = {
        {"polccdf", "1 0\n2 1800\n3 1000\n", {-0.5, 0.4, 0}, 7, true},
        {"polccde", "1 0.5\n2 2.5\n", {0.5, 2.5}, 7, true}, // at most 3: as they are
        {"ccdex", "1 10\n2 25\n", {1, 2.5}, 22, true},
        {"ccdey", "1 10\n", {1}, 22, true},
        {"ccdfx", "1 1000\n2 2500\n", {1, 2.5}, 22, true},
        {"ccdfy", "1 1000\n", {1}, 22, true},
        {"ccd", "1 1000\n", {1000}, 22, false},
    };
    for (const auto& c : cases) {
        const SpekPtr s = read(c.typ, c.values);
        EXPECT_EQ(s->OrdinatenWerte, c.expected) << c.typ;
        EXPECT_EQ(s->Typ, c.typCode) << c.typ;
        EXPECT_EQ(s->Text4, c.typ);
        EXPECT_EQ(s->Text1, c.suffix ? "probe (" + std::string(c.typ) + ", 300K) 532.5nm" : "probe") << c.typ;
    }
}

TEST(GggReader, WithoutTagsKeepsTheNewRecordsDefaults)
{
    RecordedFeedback feedback;
    const SpekList list = readGgg("# Begin data\n400 1\n401 2\n\n\n");
    ASSERT_EQ(list.size(), 1u);
    // The x values are 1 apart, yet -1 stays: without <aufloesung> the step is not worked out from
    // the data.
    EXPECT_EQ(list[0]->dX, -1);
    EXPECT_EQ(list[0]->Datum, "");
    EXPECT_EQ(list[0]->Text4, "unknown");
    EXPECT_EQ(list[0]->OrdinatenWerte, (std::vector<double>{1, 2})); // empty lines at the end end the data
}

TEST(GggReader, BadInputGivesItsErrorAndRestoresTheCursor)
{
    // An empty line inside the data is a conversion error, although empty lines at the end are
    // accepted. A begin tag that is absent or has nothing after it surfaces as a list index error.
    const struct {
        const char* name;
        const char* text;
        Outcome outcome;
    } cases[] = {
        {"no begin tag", "<typ>ccd\n400 1\n401 2\n", Outcome::ListIndexError},
        {"begin tag on the last line", "<typ>ccd\n# Begin data\n", Outcome::ListIndexError},
        {"empty file", "", Outcome::ListIndexError},
        {"empty line among the data", "# Begin data\n400 1\n\n401 2\n", Outcome::ConvertError},
        {"text line among the data", "# Begin data\n400 1\nend of run\n", Outcome::ConvertError},
        {"first line without a blank", "# Begin data\n400\n401 2\n", Outcome::ConvertError},
        {"step that is no number", "<aufloesung>fine\n# Begin data\n400 1\n", Outcome::ConvertError},
    };
    for (const auto& c : cases) {
        // A new recorder for each case starts the counts at zero. Two changes and depth 0 then
        // show that the cursor was set busy and restored although the read failed.
        RecordedFeedback feedback;
        test::expectOutcome([&] { return readGgg(c.text); }, c.outcome, c.name);
        EXPECT_EQ(feedback.depth, 0) << c.name;
        EXPECT_EQ(feedback.changes, 2) << c.name;
        EXPECT_TRUE(feedback.panels.empty()) << c.name;
    }
}

TEST(GggReader, WithoutTheMainWindowsFeedbackIsAWiringFault)
{
    // Hooks that may still be set are removed first. The text itself is valid, as the pipeline
    // test below loads it, so the exception must come from the empty feedback.
    statusFeedback() = {};
    EXPECT_THROW(readGgg("# Begin data\n400 1\n"), std::logic_error);
}

TEST(RruffGggReaders, AreReachedThroughTheOpenPipeline)
{
    RecordedFeedback feedback;
    QTemporaryDir dir;
    const std::string rruff = dir.path().toStdString() + "/a.RRUFF";
    const std::string ggg = dir.path().toStdString() + "/b.ggg";
    writeFileAtomically(rruff, RruffHeader + "1.0,1\n2.0,2\n3.0,3\n4.0,4\n##END=\n");
    writeFileAtomically(ggg, "# Begin data\n400 1\n");
    // Typ shows which reader took the file: 39 and 22 are the values the direct tests expect. The
    // upper-case ending has to be recognised as well.
    EXPECT_EQ(LoadSpectrumListFromFile(rruff).at(0)->Typ, 39);
    EXPECT_EQ(LoadSpectrumListFromFile(ggg).at(0)->Typ, 22);
}
