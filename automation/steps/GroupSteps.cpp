// The Average and Merge steps of a sequence: groups of the run view's spectra become one
// spectrum each, appended to the view; the originals that were grouped go when the
// operation's remove-originals option is set.

#include "automation/steps/Steps.h"

#include "core/Averaging.h"
#include "core/Errors.h"
#include "core/OperationSettings.h"
#include "core/SpectrumGroups.h"
#include "view/SpectraFrame.h"

#include <algorithm>

namespace ardeno {

namespace {

// The result borrows the spectra: ownership stays with the list, so the pointers must be used
// before anything is deleted from it. They follow the order of the given positions, which are not
// checked against the list size.
std::vector<SpekPointer> pointers(const SpekList& list, const std::vector<int>& positions)
{
    std::vector<SpekPointer> out;
    for (int i : positions)
        out.push_back(list[std::size_t(i)].get());
    return out;
}

std::vector<SpekPointer> pointers(const SpekList& list)
{
    std::vector<SpekPointer> out;
    for (const SpekPtr& s : list)
        out.push_back(s.get());
    return out;
}

// Deletes the marked spectra, the last first, so that the positions of the others hold.
void deleteMarked(TFrameSpectra& view, const std::vector<bool>& used)
{
    // The test compares before it decrements, so the body sees size - 1 down to 0, and an empty
    // vector runs no pass. With the marks {yes, no, yes} position 2 goes first, then 0. Spectra
    // appended after the marks were sized lie beyond used.size() and stay.
    for (std::size_t i = used.size(); i-- > 0;)
        if (used[i])
            view.DeleteSpectrum(static_cast<int>(i));
}

std::vector<std::string> legends(const SpekList& list)
{
    std::vector<std::string> out;
    for (const SpekPtr& sp : list)
        out.push_back(sp->Text1.str());
    return out;
}

std::string withSuffix(const std::string& legend, const char* suffix) { return legend + suffix; }

void averageAllTogether(StepRun& s, const AverageSettings& a)
{
    TFrameSpectra& v = s.view;
    if (v.Spektren.empty())
        return;
    SpekPtr result;
    AverageSpektren(result, pointers(v.Spektren), a.CalculationType, v.Achsen);
    if (!a.KeepLegend)
        result->Text1 = withSuffix(result->Text1, " - averaged");
    // The average has to be finished by now, because its input pointers refer to the spectra
    // removed here. In this mode the originals go whatever RemoveOriginal says.
    v.RemoveAllSpectra();
    v.Spektren.push_back(std::move(result));
}

void averagePatterns(StepRun& s, const AverageSettings& a)
{
    TFrameSpectra& v = s.view;
    std::vector<bool> used(v.Spektren.size(), false);
    // Results wait here until every group is done, so a throw on the way leaves the view with no
    // spectrum added or deleted.
    SpekList results;
    for (std::vector<int>& group :
         patternGroups(legends(v.Spektren), a.ShareType != 0, a.PatternPosition, a.PatternCharacters)) {
        // The whole group is marked before members are omitted: an omitted spectrum also goes when
        // RemoveOriginal is set, though it took no part in the average.
        for (int i : group)
            used[std::size_t(i)] = true;
        if (a.PatternOmit) {
            const int m = a.PatternOmitCount;
            // A count equal to the group size still passes; if the omission then leaves nothing,
            // the empty test below throws before averaging starts.
            if (m < 0 || m > static_cast<int>(group.size()))
                throw ListIndexError(m);
            omitPatternMembers(group, a.PatternOmitPosition, m);
        }
        if (group.empty())
            throw ListIndexError(0);
        SpekPtr result;
        AverageSpektren(result, pointers(v.Spektren, group), a.CalculationType, v.Achsen);
        if (!a.KeepLegend)
            result->Text1 = withSuffix(legendPart(result->Text1, a.PatternPosition, a.PatternCharacters), " - averaged");
        results.push_back(std::move(result));
    }
    for (SpekPtr& r : results)
        v.Spektren.push_back(std::move(r));
    // Deleting after appending works because the marks cover just the first used.size() positions
    // and the results stand behind them.
    if (a.RemoveOriginal)
        deleteMarked(v, used);
}

void averageNumbers(StepRun& s, const AverageSettings& a)
{
    TFrameSpectra& v = s.view;
    std::vector<bool> used(v.Spektren.size(), false);
    SpekList results;
    // A size of 0 or less counts as 1, which also keeps the number range in the legend from
    // running backwards: with start 7 it reads "7 - 7".
    const int g = std::max(a.NumberGroupSize, 1);
    for (NumberGroup& group : numberGroups(legends(v.Spektren), g, a.NumberPosition, a.NumberCharacters)) {
        for (int i : group.members)
            used[std::size_t(i)] = true;
        if (a.NumberOmit)
            omitNumberMembers(group, g, a.NumberOmitPosition, a.NumberOmitCount);
        if (group.members.empty())
            throw ListIndexError(0);
        SpekPtr result;
        AverageSpektren(result, pointers(v.Spektren, group.members), a.CalculationType, v.Achsen);
        if (!a.KeepLegend) {
            const std::string legend = result->Text1;
            if (a.NumberPosition == 0)
                result->Text1 = withSuffix(legendPart(legend, 0, a.NumberCharacters), " - averaged");
            else {
                const std::string tail = legendPart(legend, 1, a.NumberCharacters);
                // The min keeps the unsigned subtraction from wrapping round when the tail is
                // longer than the legend. With the legend "Probe 05", the tail "05", start 5 and g
                // 5, the last two characters are cut and " 5 - 9 - averaged" is added. The upper
                // number comes from the group size, not from the members left.
                result->Text1 = legend.substr(0, legend.size() - std::min(legend.size(), tail.size())) + " " +
                                std::to_string(group.start) + " - " + std::to_string(group.start + g - 1) + " - averaged";
            }
        }
        results.push_back(std::move(result));
    }
    for (SpekPtr& r : results)
        v.Spektren.push_back(std::move(r));
    if (a.RemoveOriginal)
        deleteMarked(v, used);
}

// Appends one merged spectrum per group but deletes nothing; the caller does that with the marks
// set here. Marks already present in used are kept, and the legend function is called only when
// legends are not to be kept.
void mergeGroups(StepRun& s, const std::vector<std::vector<int>>& groups, std::vector<bool>& used,
                 const std::function<std::string(const std::string&)>& legend)
{
    TFrameSpectra& v = s.view;
    SpekList results;
    for (const std::vector<int>& group : groups) {
        for (int i : group)
            used[std::size_t(i)] = true;
        SpekPtr result;
        MergeSpektren(result, pointers(v.Spektren, group), v.Achsen);
        if (!mergeSettings().KeepLegend)
            result->Text1 = legend(result->Text1);
        results.push_back(std::move(result));
    }
    for (SpekPtr& r : results)
        v.Spektren.push_back(std::move(r));
}

} // namespace

// The panel goes into the shared average settings first, and the chosen routine reads it from
// there. RemoveOriginal is not taken from the panel, so the value already in the settings decides.
StepOutcome averageStep(StepRun& s)
{
    AverageSettings& a = averageSettings();
    a.KeepLegend = s.checked("aocb_KeepLegend_Average");
    a.CalculationType = s.integer("aorg_AverageCalculationType");
    a.SelectionType = s.integer("aorg_AverageSelectionType") + 1;
    a.ShareType = s.integer("acb_ShareType");
    a.PatternPosition = s.integer("acb_PatternPosition");
    a.PatternCharacters = s.integer("ase_PatternCharacters");
    a.PatternOmit = s.checked("aocb_PatternOmitSelection");
    a.PatternOmitPosition = s.integer("acb_PatternOmitPosition");
    a.PatternOmitCount = s.integer("ase_PatternOmitSpectra");
    a.NumberOmit = s.checked("aocb_NumberingOmitSelection");
    a.NumberGroupSize = s.integer("ase_NumberGroupsize");
    a.NumberPosition = s.integer("acb_NumberPosition");
    a.NumberCharacters = s.integer("ase_NumberCharacters");
    a.NumberOmitPosition = s.integer("acb_NumberOmitPosition");
    a.NumberOmitCount = s.integer("ase_NumberOmitSpectra");
    switch (a.SelectionType) {
    case 1: averageAllTogether(s, a); break;
    case 2: averagePatterns(s, a); break;
    case 3: averageNumbers(s, a); break;
    default: break;
    }
    // Counted after the work, kept originals included: six spectra in two groups of three give 8
    // when the originals stay and 2 when they go.
    s.finishWithLine(": \"Average\" executed, resulting in " + std::to_string(s.view.Spektren.size()) + " spectra");
    return StepOutcome::Done;
}

StepOutcome mergeStep(StepRun& s)
{
    MergeSettings& m = mergeSettings();
    m.KeepLegend = s.checked("aocb_KeepLegend_Merge");
    m.SelectionType = s.integer("aorg_MergeSelectionType") + 1;
    m.ShareType = s.integer("acb_ShareType_Merge");
    m.Position = s.integer("acb_Position_Merge");
    m.Characters = s.integer("ase_Characters_Merge");
    TFrameSpectra& v = s.view;
    std::vector<bool> used(v.Spektren.size(), false);
    switch (m.SelectionType) {
    case 1:
        // With fewer than two spectra there is nothing to merge, and the view keeps its spectrum
        // and legend as they are.
        if (v.Spektren.size() >= 2) {
            SpekPtr result;
            MergeSpektren(result, pointers(v.Spektren), v.Achsen);
            if (!m.KeepLegend)
                result->Text1 = withSuffix(result->Text1, " - merged");
            v.RemoveAllSpectra();
            v.Spektren.push_back(std::move(result));
        }
        break;
    case 2:
        mergeGroups(s, patternGroups(legends(v.Spektren), m.ShareType != 0, m.Position, m.Characters), used,
                    [&](const std::string& l) { return withSuffix(legendPart(l, m.Position, m.Characters), " - merged"); });
        if (m.RemoveOriginal)
            deleteMarked(v, used);
        break;
    case 3: {
        const std::vector<std::string> names = legends(v.Spektren);
        std::vector<std::string> files;
        for (const SpekPtr& sp : v.Spektren)
            files.push_back(sp->DateiName.str());
        // Subfiles are marked ahead of mergeGroups(), so one that ends up in no group is still
        // deleted when RemoveOriginal is set.
        for (int i : subfiles(names))
            used[std::size_t(i)] = true;
        mergeGroups(s, subfileGroups(names, files), used, [](const std::string& l) {
            // The legend is cut at the mark: "Run - subfile 3" becomes "Run " plus " - merged".
            // Without the mark only the suffix remains.
            const std::size_t at = l.find("- subfile");
            return withSuffix(at == std::string::npos ? std::string() : l.substr(0, at), " - merged");
        });
        if (m.RemoveOriginal)
            deleteMarked(v, used);
        break;
    }
    default: break;
    }
    s.finishWithLine(": \"Merge\" executed, resulting in " + std::to_string(v.Spektren.size()) + " spectra");
    return StepOutcome::Done;
}

} // namespace ardeno
