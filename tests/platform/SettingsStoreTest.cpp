/*
 * Checks that a settings store keeps texts, doubles, ints and booleans unchanged across a write, a
 * sync() and a fresh store object. The tests first set up a temporary settings root, then open
 * stores on named groups of the one settings file. Two shared helpers write and compare the same
 * value tables, so a key is built the same way on both sides. Other tests put file content in
 * place by hand or read its raw bytes, which covers the format on disk as well as the round trip.
 */
#include "core/Errors.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

using namespace ardeno;
using platform::SettingsStore;

namespace {

// Writes a settings file by hand, as a user with a text editor would.
void writeFile(const QString& path, const QByteArray& content)
{
    // Opening a QFile for writing does not create missing folders, so the parent folder has to
    // come first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed ASSERT returns from this helper alone, not from the calling test, which then goes
    // on with no file content written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// contains() check in the caller.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Values an INI-style file could lose or reinterpret: outer blanks, line breaks, separators,
// comment signs, quotes, backslashes, and texts that look like another kind. "10" must come back
// as these two characters when read as text.
const std::vector<std::pair<std::string, std::string>> texts = {
    {"Empty", ""},
    {"Blanks", "  leading and trailing  "},
    {"NonAscii", "µ ä € 日本"},
    {"Lines", "Your-Street XX\r\nXXXX Yourtown\r\nYourCountry"},
    {"Separators", "a, b; c=d [e] #f"},
    {"LooksLikeAVariant", "@Variant(x)"},
    {"LooksLikeABoolean", "true"},
    {"LooksLikeANumber", "10"},
    {"Quotes", "\"quoted\" 'single'"},
    {"Backslashes", "C:\\Data\\x.tqd"},
    {"Path", "/home/u/Documents/Ardeno/Data"},
};

// Chosen to expose lost digits and range: with six digits 1.0 / 3.0 would return as 0.333333 and
// fail the exact comparison. 5e-324 is the smallest positive double, max() the largest finite one.
const std::vector<std::pair<std::string, double>> doubles = {
    {"Zero", 0.0},
    {"Tenth", 0.1},
    {"Third", 1.0 / 3.0},
    {"Negative", -500.0},
    {"Index", 1.4914},
    {"Tolerance", 0.004},
    {"Tiny", 5e-324},
    {"Huge", std::numeric_limits<double>::max()},
    {"Whole", 785.0},
};

// Covers both ends of the int range. These names are used as keys without a prefix, so they must
// differ from the "Text..." and "Double..." keys and from the two boolean keys.
const std::vector<std::pair<std::string, int>> ints = {
    {"IntZero", 0},
    {"IntMinusOne", -1},
    {"IntMin", std::numeric_limits<int>::min()},
    {"IntMax", std::numeric_limits<int>::max()},
    {"White", 16777215},
};

// Does not sync; the caller does that before it looks at the file or opens another store.
void writeAllKinds(SettingsStore& s)
{
    for (const auto& [name, value] : texts)
        s.writeText("Text" + name, value);
    for (const auto& [name, value] : doubles)
        s.writeDouble("Double" + name, value);
    for (const auto& [name, value] : ints)
        s.writeInt(name, value);
    s.writeBool("BoolTrue", true);
    s.writeBool("BoolFalse", false);
}

void expectAllKinds(const SettingsStore& s)
{
    for (const auto& [name, value] : texts)
        EXPECT_EQ(s.readText("Text" + name), value) << name;
    for (const auto& [name, value] : doubles) {
        // The optional is checked before it is dereferenced, since reading an empty one is
        // undefined. A missing double ends this helper, so the ints and booleans below then go
        // unchecked.
        const auto read = s.readDouble("Double" + name);
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_EQ(*read, value) << name; // bit-exact, not approximately
    }
    // An empty optional never equals a plain value, so a missing key fails here too without a
    // separate has_value() check.
    for (const auto& [name, value] : ints)
        EXPECT_EQ(s.readInt(name), value) << name;
    EXPECT_EQ(s.readBool("BoolTrue"), true);
    EXPECT_EQ(s.readBool("BoolFalse"), false);
}

} // namespace

TEST(SettingsStore, EveryKindReadsBackIdenticallyAfterARestart)
{
    test::ScopedSettingsRoot root;
    {
        SettingsStore s(SettingsStore::OptionsGroup);
        writeAllKinds(s);
        // Brings the values to disk before the checks on the file; the end of the scope then
        // destroys the writing store, as the end of a run would.
        s.sync();
    }
    EXPECT_EQ(platform::settingsFilePath(), root.filePath());
    ASSERT_TRUE(QFile::exists(root.filePath()));
    {
        SettingsStore s(SettingsStore::OptionsGroup); // the next run
        EXPECT_TRUE(s.readable());
        expectAllKinds(s);
    }
    // The file itself carries the values, not a cache of this process: read a copy of it.
    test::ScopedSettingsRoot other;
    // QFile::copy creates no folders and does not overwrite, so the target folder must exist and
    // the target file must not.
    QDir().mkpath(other.folder() + "/Quellmark");
    ASSERT_TRUE(QFile::copy(root.filePath(), other.filePath()));
    SettingsStore copy(SettingsStore::OptionsGroup);
    expectAllKinds(copy);
}

// Writes under one decimal separator and reads under the other, in both directions. The numbers
// are exact in binary, so plain equality is enough.
TEST(SettingsStore, NumbersDoNotDependOnTheProgramsSeparators)
{
    test::ScopedSettingsRoot root;
    {
        test::ScopedSeparators comma(',');
        SettingsStore s(SettingsStore::OptionsGroup);
        s.writeDouble("Value", 0.5);
        s.writeDouble("Wavelength", 785.25);
        s.sync();
    }
    // Looks at the raw bytes: a store that wrote and read with the current separator would pass a
    // round trip under the comma alone, but would leave "0,5" here.
    EXPECT_TRUE(readFile(root.filePath()).contains("Value=0.5"));
    {
        test::ScopedSeparators point('.');
        SettingsStore s(SettingsStore::OptionsGroup);
        EXPECT_EQ(s.readDouble("Value"), 0.5);
        s.writeDouble("Other", -1.5);
        s.sync();
    }
    test::ScopedSeparators comma(',');
    SettingsStore s(SettingsStore::OptionsGroup);
    EXPECT_EQ(s.readDouble("Wavelength"), 785.25);
    EXPECT_EQ(s.readDouble("Other"), -1.5);
}

TEST(SettingsStore, TellsAMissingValueFromAStoredOne)
{
    test::ScopedSettingsRoot root;
    SettingsStore s(SettingsStore::OptionsGroup);
    EXPECT_FALSE(s.groupExists());
    EXPECT_FALSE(s.contains("KorrSpekFilename"));
    EXPECT_EQ(s.readText("KorrSpekFilename"), std::nullopt);
    EXPECT_EQ(s.readInt("UndoSteps"), std::nullopt);
    EXPECT_EQ(s.readBool("UseUndo"), std::nullopt);
    EXPECT_EQ(s.readDouble("Process_Cutoff_XAnf"), std::nullopt);

    // An empty text and false are the stored values most easily taken for missing ones, so they
    // must come back as "" and false, not as nullopt.
    s.writeText("KorrSpekFilename", "");
    s.writeBool("UseUndo", false);
    s.sync();
    SettingsStore again(SettingsStore::OptionsGroup);
    EXPECT_TRUE(again.groupExists());
    EXPECT_TRUE(again.contains("KorrSpekFilename"));
    EXPECT_EQ(again.readText("KorrSpekFilename"), "");
    EXPECT_EQ(again.readBool("UseUndo"), false);
    // Removal shows in the same store at once, with no sync() in between.
    again.remove("UseUndo");
    EXPECT_FALSE(again.contains("UseUndo"));
}

TEST(SettingsStore, GroupsKeepTheirOwnValues)
{
    test::ScopedSettingsRoot root;
    {
        SettingsStore recent(SettingsStore::RecentGroup);
        recent.writeText("filename0", "a.tqd");
        SettingsStore palettes(SettingsStore::PalettesGroup);
        palettes.writeInt("Custom_Palettes_Count", 0);
        recent.sync();
        palettes.sync();
    }
    SettingsStore o(SettingsStore::OptionsGroup);
    // The file exists by now with two other groups in it, so this tells a missing group from a
    // missing file.
    EXPECT_FALSE(o.groupExists());
    EXPECT_FALSE(o.contains("filename0"));
    SettingsStore recent(SettingsStore::RecentGroup);
    EXPECT_EQ(recent.names(), std::vector<std::string>{"filename0"});
    SettingsStore palettes(SettingsStore::PalettesGroup);
    EXPECT_EQ(palettes.readInt("Custom_Palettes_Count"), 0);
    // No sync() follows clear(): the store already reports the group as gone, while the file read
    // below is expected to still hold the section written earlier.
    palettes.clear();
    EXPECT_FALSE(palettes.groupExists());
    const QByteArray file = readFile(root.filePath());
    EXPECT_TRUE(file.contains("[Recent]"));
    EXPECT_TRUE(file.contains("[Palettes]"));
}

TEST(SettingsStore, HandEditedValuesReadByTheirKindOrNotAtAll)
{
    test::ScopedSettingsRoot root;
    writeFile(root.filePath(), "[Options]\n"
                               "IntText=abc\n"
                               "IntFraction=1.5\n"
                               "IntTooBig=4294967296\n"
                               "IntPadded=\" 42 \"\n"
                               "IntBoolean=true\n"
                               "BoolYes=yes\n"
                               "BoolZero=0\n"
                               "BoolTwo=2\n"
                               "BoolUpper=TRUE\n"
                               "DoubleComma=\"785,5\"\n"
                               "DoubleCommaUnquoted=785,5\n"
                               "DoubleThousands=\"1,234.5\"\n"
                               "DoubleText=wide\n"
                               "DoubleEmpty=\n"
                               "DoubleExponent=1E-6\n"
                               "DoubleNotANumber=nan\n"
                               "DoubleInfinite=-inf\n"
                               "DoubleOverflow=1e400\n"
                               "IntHex=0x10\n"
                               "TextList=a,b\n");
    // The file gives no kind for a value; the read method called decides how its text is taken.
    // IntText is therefore refused by readInt() but returned as "abc" by readText().
    SettingsStore s(SettingsStore::OptionsGroup);
    EXPECT_EQ(s.readInt("IntText"), std::nullopt);
    EXPECT_EQ(s.readInt("IntFraction"), std::nullopt);
    // 4294967296 is 2^32: cut down to 32 bits it would become 0, so it has to be refused rather
    // than narrowed.
    EXPECT_EQ(s.readInt("IntTooBig"), std::nullopt);
    EXPECT_EQ(s.readInt("IntPadded"), 42);
    EXPECT_EQ(s.readInt("IntBoolean"), 1);
    EXPECT_EQ(s.readBool("BoolYes"), std::nullopt);
    EXPECT_EQ(s.readBool("BoolZero"), false);
    EXPECT_EQ(s.readBool("BoolTwo"), true);
    EXPECT_EQ(s.readBool("BoolUpper"), true);
    // A single comma counts as the decimal separator, quoted or not: 785,5 gives 785.5. With both
    // signs, as in 1,234.5, the value is refused.
    EXPECT_EQ(s.readDouble("DoubleComma"), 785.5);
    EXPECT_EQ(s.readDouble("DoubleCommaUnquoted"), 785.5);
    EXPECT_EQ(s.readDouble("DoubleThousands"), std::nullopt);
    EXPECT_EQ(s.readDouble("DoubleText"), std::nullopt);
    EXPECT_EQ(s.readDouble("DoubleEmpty"), std::nullopt);
    EXPECT_EQ(s.readDouble("DoubleExponent"), 1e-6);
    // Only finite numbers are accepted; 1e400 lies beyond the largest double, about 1.8e308, and
    // is refused like nan and -inf.
    EXPECT_EQ(s.readDouble("DoubleNotANumber"), std::nullopt);
    EXPECT_EQ(s.readDouble("DoubleInfinite"), std::nullopt);
    EXPECT_EQ(s.readDouble("DoubleOverflow"), std::nullopt);
    EXPECT_EQ(s.readInt("IntHex"), std::nullopt);
    EXPECT_EQ(s.readText("TextList"), "a,b");
    EXPECT_EQ(s.readText("IntText"), "abc");
}

TEST(SettingsStore, AWriteThatFailsIsReported)
{
    test::ScopedSettingsRoot root;
    // The settings folder cannot be created: a file stands where it should be.
    writeFile(root.folder() + "/Quellmark", "not a folder");
    SettingsStore s(SettingsStore::OptionsGroup);
    // Stands outside the try block: the write itself is expected to pass quietly, and the failure
    // to surface in sync().
    s.writeInt("UndoSteps", 10);
    try {
        s.sync();
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("Ardeno.conf"), std::string::npos) << e.what();
    }
}
