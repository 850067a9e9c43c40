// The sequence file: hand-built files of the versions that changed its layout, the bytes a
// sequence writes, and damaged files.

#include "automation/SequenceFile.h"
#include "automation/StepCatalogue.h"

#include "core/Bytes.h"
#include "core/Errors.h"
#include "core/Utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ardeno;

namespace {

// A file begun by hand: magic, version, step count; the test appends the records.
ByteWriter fileHead(double version, std::int32_t steps)
{
    // The step count is stored as given and not checked against what follows, so a test can
    // promise more steps than it appends.
    ByteWriter w;
    WriteUtf8String16(w, SequenceMagic);
    w.f64le(version);
    w.i32le(steps);
    return w;
}

// A ReadError passes through and the partly read data is lost with it; tests of damaged files call
// decodeSequence themselves to keep that data.
SequenceData decoded(ByteWriter& w)
{
    SequenceData d;
    decodeSequence(w.buffer(), d);
    return d;
}

// A missing control is reported as a failure here. A value of another type is not: the caller gets
// an empty T and notices it in its own comparison.
template <class T>
T valueOf(const SequenceStep& step, const char* control)
{
    const FieldValue* v = step.value(control);
    EXPECT_NE(v, nullptr) << control;
    return v && std::holds_alternative<T>(*v) ? std::get<T>(*v) : T{};
}

// The names keep the order of the fields in the record, so comparing them checks the layout as
// well as the set of fields.
std::vector<std::string> controlsOf(const SequenceStep& step)
{
    std::vector<std::string> names;
    for (const SequenceField& f : step.fields)
        names.push_back(f.control->name);
    return names;
}

// A step record with every stored field of its types at a value of its own.
SequenceStep filledStep(const std::string& caption)
{
    SequenceStep s{caption, {}};
    // The counter runs on across the types, so numbers and texts differ from field to field and
    // two swapped ones would show.
    int k = 1;
    // A caption can match several field tables, and its record holds the fields of all of them in
    // turn.
    for (const StepFields* type : fileMatches(caption))
        for (const ControlSpec& c : type->controls) {
            // Controls that are not stored take no bytes in the record.
            if (!c.stored)
                continue;
            FieldValue v;
            switch (fieldKindOf(c.kind)) {
            // A byte has just two values to offer, so these alternate with the counter.
            case FieldKind::Byte: v = (k % 2) == 1; break;
            case FieldKind::Int32: v = std::int32_t(k); break;
            case FieldKind::Double: v = k + 0.25; break;
            // The last letter is not ASCII, which puts the text encoding to the test as well.
            case FieldKind::String: v = "text " + std::to_string(k) + " ä"; break;
            case FieldKind::PeakRows: v = PeakRows{{k + 0.5, 2.0}, {k + 1.5, 3.0}}; break;
            case FieldKind::RangeColumns: v = RangeColumns{{"band", 400, 500}, {"tail", 600.5, 700}}; break;
            case FieldKind::ValueRows: v = ValueRows{1.5, -2, 1e-9}; break;
            case FieldKind::None: break;
            }
            // The field keeps a pointer to the table's entry, so the loop has to go by reference;
            // the address of a copy would dangle.
            s.fields.push_back({&c, v});
            ++k;
        }
    return s;
}

} // namespace

TEST(SequenceFile, EveryStepTypeComesBackAsItWasWritten)
{
    SequenceData data;
    // A step not yet given a type is stored as its caption alone.
    data.steps.push_back({NewStepCaption, {}});
    for (const StepNode& n : stepCatalogue())
        if (n.method)
            data.steps.push_back(filledStep(stepCaption(n)));
    SequenceData back;
    decodeSequence(encodeSequence(data), back);
    EXPECT_EQ(back.version, 112.0);
    // The counts must agree before the loops below index both sides in parallel.
    ASSERT_EQ(back.steps.size(), data.steps.size());
    for (std::size_t i = 0; i < data.steps.size(); ++i) {
        ASSERT_EQ(back.steps[i].caption, data.steps[i].caption);
        ASSERT_EQ(back.steps[i].fields.size(), data.steps[i].fields.size()) << data.steps[i].caption;
        for (std::size_t k = 0; k < data.steps[i].fields.size(); ++k)
            EXPECT_EQ(back.steps[i].fields[k].value, data.steps[i].fields[k].value)
                << data.steps[i].caption << " " << data.steps[i].fields[k].control->name;
    }
}

TEST(SequenceFile, UseLoadedSpectraAndSnvWriteTwoCaptionsAndOneByte)
{
    SequenceData data;
    data.steps.push_back({"Data Input:  Use Loaded Spectra", {}});
    SequenceStep snv{"Process:  SNV", {}};
    snv.fields.push_back({controlSpec("aocb_KeepLegend_SNV"), true});
    data.steps.push_back(snv);

    // The expected bytes are written by hand rather than through the encoder, so a mistake made
    // alike in writing and reading cannot hide, as it could in a round trip.
    ByteWriter expected = fileHead(112, 2);
    WriteUtf8String16(expected, "Data Input:  Use Loaded Spectra");
    WriteUtf8String16(expected, "Process:  SNV");
    // The loaded-spectra step adds nothing after its caption; this byte is the single field of the
    // SNV step.
    expected.u8(1);
    EXPECT_EQ(encodeSequence(data), expected.buffer());
}

TEST(SequenceFile, SubtractBlankHoldsTheSubtractFieldsFirst)
{
    const SequenceStep step = filledStep("Fluorescence:  Subtract Blank");
    // The caption contains both "Subtract" and "Subtract Blank", so both tables apply, two fields
    // each, the shorter name's first.
    EXPECT_EQ(controlsOf(step), (std::vector<std::string>{"aocb_KeepLegend_Subtract", "File_CalcSpec_Subtract",
                                                          "aocb_KeepLegend_SubtractBlank",
                                                          "File_CalcSubtractBlank_Fluorescence"}));
    SequenceData back;
    decodeSequence(encodeSequence({112, {step}}), back);
    EXPECT_EQ(controlsOf(back.steps.at(0)), controlsOf(step));
}

TEST(SequenceFile, EachRemoveAPeakRecordCountsItsOwnRows)
{
    SequenceStep peak{"Process:  Remove a Peak", {}};
    peak.fields.push_back({controlSpec("aocb_KeepLegend_RemovePeak"), false});
    peak.fields.push_back({controlSpec("asgPeakGrid"), PeakRows{{400, 5}, {500, 6}, {600, 7}}});
    // The same step is written twice, so a row count carried over from the first record would show
    // in the second.
    const std::vector<std::uint8_t> bytes = encodeSequence({112, {peak, peak}});

    ByteWriter expected = fileHead(112, 2);
    for (int s = 0; s < 2; ++s) {
        WriteUtf8String16(expected, "Process:  Remove a Peak");
        expected.u8(0);
        expected.i32le(3);
        for (double p : {400.0, 500.0, 600.0}) {
            expected.f64le(p);
            // Reproduces the second column of the grid: 400 / 100 + 1 = 5, then 6 and 7.
            expected.f64le(p / 100 + 1);
        }
    }
    EXPECT_EQ(bytes, expected.buffer());
}

// Records of older versions lack the fields their version introduced.
struct VersionCase {
    const char* name;
    double version;
    const char* caption;
    std::function<void(ByteWriter&)> record; // the fields after the caption
    std::vector<std::string> fields;         // the controls the record holds
};

class OlderVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OlderVersions, ReadOnlyTheFieldsOfTheirVersion)
{
    const VersionCase& c = GetParam();
    ByteWriter w = fileHead(c.version, 1);
    WriteUtf8String16(w, c.caption);
    // The file ends right after the fields of its version, so a reader that expects a newer field
    // runs out of bytes and throws; one that skips a field fails the comparison of names.
    c.record(w);
    const SequenceData d = decoded(w);
    ASSERT_EQ(d.steps.size(), 1u);
    EXPECT_EQ(controlsOf(d.steps[0]), c.fields);
}

// Returns a function that writes the record: 1 + 4 + 8 = 13 bytes, or 18 with the byte and the
// int32 that the cases from version 48 on include.
const auto raman = [](bool gated) {
    return [gated](ByteWriter& w) {
        w.u8(1);
        w.i32le(150);
        w.f64le(532);
        if (gated) {
            w.u8(1);
            w.i32le(0);
        }
    };
};
// The last two fields, a byte and an int32, appear in the version 64 case but not in that for 60.
const auto fromFiles = [](bool batches) {
    return [batches](ByteWriter& w) {
        w.i32le(1);
        WriteUtf8String16(w, "/data/");
        if (batches) {
            w.u8(1);
            w.i32le(10);
        }
    };
};
// From version 104 a path and one more byte follow the fields listed in PeaksBase.
const auto peaks = [](int version) {
    return [version](ByteWriter& w) {
        w.u8(0);
        w.f64le(5);
        w.u8(0);
        w.i32le(40);
        w.u8(0);
        w.f64le(0.4);
        w.i32le(0);
        if (version >= 104) {
            WriteUtf8String16(w, "/out/");
            w.u8(1);
        }
    };
};
// Two additions at different versions: the path from 80 on and the closing byte from 104 on.
// Version 79 thus has neither, 80 has the path alone and 112 has both.
const auto extract = [](int version) {
    return [version](ByteWriter& w) {
        for (int i = 0; i < 23; ++i)
            w.u8(i == 0);
        w.i32le(0);
        w.u8(1);
        // This is the count of ranges; at 0 no range data follows it.
        w.i32le(0);
        w.u8(0);
        w.i32le(0);
        if (version >= 80)
            WriteUtf8String16(w, "/out/");
        if (version >= 104)
            w.u8(0);
    };
};
const std::vector<std::string> RamanAll = {"aocb_KeepLegend_RamanShift", "ae_RamanStart", "ae_LaserWavelength",
                                           "aocbJacobian", "aorgFullRangeCutoff"};
const std::vector<std::string> PeaksBase = {"aocb_InvertedPeaks", "ase_LowerPeakThreshold", "aocbPeakInterval",
                                            "asePeakIntervalSize", "aocbTextLabels", "asePosTolerance",
                                            "aocb_LabelType"};

// The expected names come from the field table itself, filtered by the version that introduced
// each control. The test thus checks that the reader follows the table and that the table fits the
// bytes written by hand above.
std::vector<std::string> extractFields(int version)
{
    std::vector<std::string> f;
    const StepFields* t = stepFields("Extract Data");
    for (const ControlSpec& c : t->controls)
        if (c.stored && c.since <= version)
            f.push_back(c.name);
    return f;
}

// The first list is taken by value and extended, so the shared constants stay as they are.
std::vector<std::string> plus(std::vector<std::string> a, std::vector<std::string> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The table copies from RamanAll and PeaksBase while it is initialised, and globals in one source
// file are initialised in order of definition, so both have to stay above it.
const VersionCase versionCases[] = {
    {"Raman40", 40, "Transform:  Raman Shift", raman(false), {RamanAll.begin(), RamanAll.begin() + 3}},
    {"Raman48", 48, "Transform:  Raman Shift", raman(true), RamanAll},
    {"Raman112", 112, "Transform:  Raman Shift", raman(true), RamanAll},
    {"FromFiles60", 60, "Data Input:  From Files", fromFiles(false), {"aorgAut_Datain_FromFiles", "aebAut_DataIn_FromFiles"}},
    {"FromFiles64", 64, "Data Input:  From Files", fromFiles(true),
     {"aorgAut_Datain_FromFiles", "aebAut_DataIn_FromFiles", "aocbAut_DataIn_useChunks", "aeAut_DataIn_Chunks"}},
    {"Peaks103", 103, "Analyze:  Peaks/ FWHM", peaks(103), PeaksBase},
    {"Peaks104", 104, "Analyze:  Peaks/ FWHM", peaks(104), plus(PeaksBase, {"ade_Filepath_PF", "aocb_PF_CsvOpen"})},
    {"Extract79", 79, "Analyze:  Extract Data", extract(79), extractFields(79)},
    {"Extract80", 80, "Analyze:  Extract Data", extract(80), extractFields(80)},
    {"Extract112", 112, "Analyze:  Extract Data", extract(112), extractFields(112)},
    {"VersionAbove112", 130, "Transform:  Raman Shift", raman(true), RamanAll},
};

INSTANTIATE_TEST_SUITE_P(Versions, OlderVersions, ::testing::ValuesIn(versionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceFile, RemoveAPeakBefore96HoldsOnePairWithoutCount)
{
    // At 95 the two doubles follow the legend byte directly and make one row. At 96 an int32 count
    // of 2 comes between, and two pairs follow.
    for (double version : {95.0, 96.0}) {
        ByteWriter w = fileHead(version, 1);
        WriteUtf8String16(w, "Process:  Remove a Peak");
        w.u8(1);
        if (version >= 96)
            w.i32le(2);
        w.f64le(656.3);
        w.f64le(2);
        if (version >= 96) {
            w.f64le(486.1);
            w.f64le(1.5);
        }
        const SequenceData d = decoded(w);
        const PeakRows rows = valueOf<PeakRows>(d.steps.at(0), "asgPeakGrid");
        // Stops the test before rows[0] is read if no row came back.
        ASSERT_EQ(rows.size(), version >= 96 ? 2u : 1u) << version;
        EXPECT_EQ(rows[0], (PeakRow{656.3, 2}));
    }
}

TEST(SequenceFile, AnEmptySequenceHasNoStep)
{
    ByteWriter w = fileHead(112, 0);
    EXPECT_TRUE(decoded(w).steps.empty());
}

TEST(SequenceFile, DamageKeepsWhatWasReadBeforeIt)
{
    // Three steps are promised, but the data ends inside the second one.
    ByteWriter w = fileHead(112, 3);
    WriteUtf8String16(w, "Data Input:  Use Loaded Spectra");
    WriteUtf8String16(w, "Process:  Remove Spikes");
    w.u8(1);
    w.u8(0); // the width is missing
    SequenceData d;
    EXPECT_THROW(decodeSequence(w.buffer(), d), ReadError);
    // The decoder fills the caller's object as it reads, so after the exception it holds the first
    // step and the two fields of the second that were complete.
    ASSERT_EQ(d.steps.size(), 2u);
    EXPECT_EQ(controlsOf(d.steps[1]), (std::vector<std::string>{"aocb_KeepLegend_Spikes", "aoc_BackwardRemoval"}));
}

// Counts that promise more than the file holds are refused before anything is read or
// allocated; a negative count holds nothing.
struct CountCase {
    const char* name;
    // Null means that the count under test is the number of steps itself; otherwise it is a row
    // count inside a step of this caption.
    const char* caption;
    std::function<void(ByteWriter&)> fieldsBeforeCount;
    std::int32_t count;
    bool throws;
};

class Counts : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counts, AreCheckedAgainstTheBytesLeft)
{
    const CountCase& c = GetParam();
    ByteWriter w;
    if (c.caption) {
        w = fileHead(112, 1);
        WriteUtf8String16(w, c.caption);
        c.fieldsBeforeCount(w);
    } else {
        // The head is written without its step count, which the line shared by both branches adds
        // below.
        WriteUtf8String16(w, SequenceMagic);
        w.f64le(112);
    }
    w.i32le(c.count);
    // These bytes are what the count is measured against. With a negative count they stay unread,
    // and leftover bytes are no error.
    w.fill(40);
    SequenceData d;
    if (c.throws)
        EXPECT_THROW(decodeSequence(w.buffer(), d), ReadError);
    else
        EXPECT_NO_THROW(decodeSequence(w.buffer(), d));
}

// A million peak rows of two doubles would need 16,000,000 bytes where 40 are left. The count
// 0x40000000 is also large enough to defeat a size computed in 32 bits: times 4 it is 2^32, which
// wraps to 0.
const CountCase countCases[] = {
    {"StepsBeyondTheFile", nullptr, nullptr, 0x7FFFFFFF, true},
    {"NegativeSteps", nullptr, nullptr, -5, false},
    {"PeakRowsBeyondTheFile", "Process:  Remove a Peak", [](ByteWriter& w) { w.u8(0); }, 1000000, true},
    {"NegativePeakRows", "Process:  Remove a Peak", [](ByteWriter& w) { w.u8(0); }, -1, false},
    {"RangesBeyondTheFile", "Analyze:  Extract Data",
     [](ByteWriter& w) {
         w.fill(23);
         w.i32le(0);
         w.u8(1);
     },
     0x40000000, true},
};

INSTANTIATE_TEST_SUITE_P(Damaged, Counts, ::testing::ValuesIn(countCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceFile, AnotherMagicIsNoSequence)
{
    ByteWriter w;
    // What follows is a valid empty sequence, so the magic alone can be the reason for the
    // refusal.
    WriteUtf8String16(w, "TQAcquisitionSettings");
    w.f64le(112);
    w.i32le(0);
    EXPECT_FALSE(hasSequenceMagic(w.buffer()));
    SequenceData d;
    EXPECT_THROW(decodeSequence(w.buffer(), d), ReadError);
    // An empty buffer is answered with false and not with an exception.
    EXPECT_FALSE(hasSequenceMagic({}));
}

TEST(StepCatalogue, CaptionsAreRecognisedBySubstring)
{
    // Collects the method names in the order the catalogue yields them, since the record layout
    // depends on that order.
    const auto methods = [](const std::string& caption) {
        std::vector<std::string> out;
        for (const StepNode* n : catalogueMatches(caption))
            out.push_back(n->method);
        return out;
    };
    EXPECT_EQ(methods("Fluorescence:  Subtract Blank"), (std::vector<std::string>{"Subtract", "Subtract Blank"}));
    // This is why a new step has no fields to store.
    EXPECT_TRUE(methods(NewStepCaption).empty());
    // Running is stricter than reading a file: the longer caption must not match plain "Subtract",
    // or a Subtract Blank step would run as both methods.
    EXPECT_TRUE(runMatches("Transform:  Subtract", "Subtract"));
    EXPECT_FALSE(runMatches("Fluorescence:  Subtract Blank", "Subtract"));
    EXPECT_TRUE(runMatches("Fluorescence:  Subtract Blank", "Subtract Blank"));
    // Every method node has its field table, and every run entry names a method.
    for (const StepNode& n : stepCatalogue()) {
        if (n.method) {
            EXPECT_NE(stepFields(n.method), nullptr) << n.method;
        }
    }
    // A name in the run order without a catalogue node would belong to no step, so each entry is
    // looked up.
    for (const char* m : runOrder())
        EXPECT_NE(stepNodeOfMethod(m), nullptr) << m;
}
