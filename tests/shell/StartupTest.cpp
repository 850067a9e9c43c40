/*
 * Runs a table of command lines through parsing and the startup decision, checking the flags, the
 * file list and whether the program opens its window or hands over. The running instance is played
 * by a callback that counts the offers, keeps the arguments and answers as the case says. A
 * separate test covers the step before sending, in which relative file names are joined to the
 * sender's folder.
 */
#include "shell/Startup.h"

#include <gtest/gtest.h>

using namespace ardeno;

namespace {

// The cases fill this struct by position. newTab, automationTab and acquire are neighbouring
// bools, so values in the wrong order would still compile.
struct StartCase {
    const char* name;
    QStringList args;
    // This is the callback's answer: true means that an instance accepted the arguments.
    bool instanceRunning;
    bool startProgram; // the flag as the command line sets it
    StartupDecision decision;
    bool newTab, automationTab, acquire;
    QStringList files;
};

class StartupDecisions : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupDecisions, FollowTheCommandLine)
{
    const StartCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.flags.StartProgram, c.startProgram);
    EXPECT_EQ(line.flags.CmdNewTab, c.newTab);
    EXPECT_EQ(line.flags.CmdAutomationTab, c.automationTab);
    EXPECT_EQ(line.flags.CmdAcquire, c.acquire);
    EXPECT_EQ(line.files, c.files);

    QStringList handed;
    // Counting the offers shows both that a start which runs anyway makes none and that the others
    // make exactly one.
    int offers = 0;
    const auto handOver = [&](const QStringList& a) {
        ++offers;
        handed = a;
        return c.instanceRunning;
    };
    EXPECT_EQ(decideStartup(line, handOver), c.decision);
    if (c.startProgram) {
        EXPECT_EQ(offers, 0) << "a start that runs anyway offers nothing";
    } else {
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(handed, c.args) << "the running instance gets the arguments as a list";
    }
}

using D = StartupDecision;
// A leading slash or dash alone does not make a switch: "/newtab" is one but "/tmp" is a file, and
// "-verbose" is dropped while "-x/y.csv" stays a file. Known switches match in any mix of case.
const StartCase cases[] = {
    {"NoArgument", {}, true, true, D::OpenWindow, false, false, false, {}},
    {"OneFileWithInstance", {"a.csv"}, true, false, D::HandedOver, false, false, false, {"a.csv"}},
    {"OneFileWithoutInstance", {"a.csv"}, false, false, D::OpenWindow, false, false, false, {"a.csv"}},
    {"MultipleInstancesTwoFiles",
     {"-multipleinstances", "a.csv", "b b.spc"},
     true,
     true,
     D::OpenWindow,
     false,
     false,
     false,
     {"a.csv", "b b.spc"}},
    {"MixedCaseSlashSwitch", {"/MultipleInstances", "a.csv"}, true, true, D::OpenWindow, false, false, false, {"a.csv"}},
    {"MixedCaseDashSwitch", {"-NEWTAB", "a.csv"}, true, false, D::HandedOver, true, false, false, {"a.csv"}},
    {"NewTabAlone", {"/newtab"}, true, false, D::HandedOver, true, false, false, {}},
    {"AcquireWithTarget", {"-acquire", "out.tqd"}, true, false, D::HandedOver, false, false, true, {"out.tqd"}},
    {"AutomationTab",
     {"/automationtab", "data.csv", "run.tqps"},
     false,
     false,
     D::OpenWindow,
     false,
     true,
     false,
     {"data.csv", "run.tqps"}},
    {"AbsolutePathsAreFiles",
     {"/home/u/Spectra/a.csv", "/tmp"},
     true,
     false,
     D::HandedOver,
     false,
     false,
     false,
     {"/home/u/Spectra/a.csv", "/tmp"}},
    {"UnknownDashSwitchIsIgnored", {"-verbose", "a.csv"}, true, false, D::HandedOver, false, false, false, {"a.csv"}},
    {"RelativePathWithDashIsAFile", {"-x/y.csv"}, true, false, D::HandedOver, false, false, false, {"-x/y.csv"}},
};

// GoogleTest builds the test names from these strings, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupDecisions, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Switches and empty arguments pass unchanged. Relative names get the folder put in front without
// tidying, so "../c.txt" becomes "/home/u/data/../c.txt", and "a.csv color=3" is treated as one
// name.
TEST(StartupHandOver, FileArgumentsReachTheRunningInstanceAsAbsolutePaths)
{
    // The running instance resolves names against its own working folder, not the sender's.
    const struct {
        QStringList args;
        QStringList handed;
    } cases[] = {
        {{"a.csv"}, {"/home/u/data/a.csv"}},
        {{"sub/b b.spc", "../c.txt"}, {"/home/u/data/sub/b b.spc", "/home/u/data/../c.txt"}},
        {{"/tmp/abs.csv"}, {"/tmp/abs.csv"}},
        {{"-newtab", "/NewTab", "x.csv"}, {"-newtab", "/NewTab", "/home/u/data/x.csv"}},
        {{"-acquire", "out.tqd"}, {"-acquire", "/home/u/data/out.tqd"}},
        {{"-x/y.csv", ""}, {"/home/u/data/-x/y.csv", ""}},
        {{"a.csv color=3"}, {"/home/u/data/a.csv color=3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handOverArguments(c.args, "/home/u/data"), c.handed) << c.args.join('|').toStdString();
}
