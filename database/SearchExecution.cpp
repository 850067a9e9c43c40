// The identification view's search execution page: the sample grid with a row per sample
// spectrum and its hit rows below it, running the searches and the plot of a sample with its
// hits.

#include "database/IdentityFrame.h"
#include "database/IdentityGrids.h"

#include "core/Corrections.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/StatusFeedback.h"
#include "core/Text.h"
#include "platform/Colors.h"
#include "view/SpectraFrame.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ardeno {

namespace {

// Colours the score bars of hit rows; the best score in a sample row uses barGreen(), so the two
// kinds of row can be told apart.
const TColor HitScoreColour = 15780518; // sky blue

// Tells a sample row from the hit rows below it and from blank rows. Hit rows get a reference ID
// but no sample ID, so both cells are tested.
bool isSampleRow(const platform::StringGrid& g, int row)
{
    return !g.cell(samplecol::SampleID, row).isEmpty() && g.cell(samplecol::RefID, row) == SampleRowMark;
}

// The legend a hit's copy carries in the sample plot.
std::string hitLegend(double score, const Spek_Type& ref)
{
    // PlotRemoveSpecResult builds this text again to recognise a hit's curve, so drawing and
    // removing must both use this function.
    return formatF(score, 4, 2) + "% Hit: " + ref.Text1.str();
}

} // namespace

// ---- grid decisions -----------------------------------------------------------------------

bool TFrameIdentity::Behaviours::Sample::canEditCell(int col, int)
{
    return f.asgSampleSpectraGrid->groupedColumn() == samplecol::Search ? col == samplecol::Group : true;
}

platform::GridEditor TFrameIdentity::Behaviours::Sample::editorType(int col, int row)
{
    using platform::GridEditor;
    switch (col) {
    case samplecol::Method: return GridEditor::ComboList;
    // A search is chosen per sample spectrum, so hit rows get no editor in this column.
    case samplecol::SearchName: return isSampleRow(*f.asgSampleSpectraGrid, row) ? GridEditor::ComboList : GridEditor::None;
    default: return GridEditor::Normal;
    }
}

QStringList TFrameIdentity::Behaviours::Sample::editorItems(int col, int)
{
    QStringList items;
    // Without a loaded database there is nothing to offer and the list stays empty.
    if (!f.SpecDB)
        return items;
    const TSpectralDataBase& db = *f.SpecDB;
    if (col == samplecol::Method) {
        // Descriptor 0 holds the method names, which is why writeHitRow starts its descriptor
        // columns at descriptor 1.
        if (db.DescriptorCount() > 0)
            for (const std::string& v : db.Descriptor(0)->values)
                items << qs(v);
        return items;
    }
    // The definitions' names, each run of equal names once.
    for (int i = 0; i < db.SearchesCount(); ++i)
        if (i == 0 || db.Search(i)->Name != db.Search(i - 1)->Name)
            items << qs(db.Search(i)->Name);
    return items;
}

QStringList TFrameIdentity::Behaviours::Sample::columnFilter(int col)
{
    // The group, search and show columns and the rating get no filter list.
    if (col <= samplecol::Show || col == samplecol::Rating)
        return {};
    return distinctColumnTexts(*f.asgSampleSpectraGrid, col);
}

// ---- rows ---------------------------------------------------------------------------------

TFrameIdentity::HitTexts TFrameIdentity::hitTexts(const THitEntry& hit) const
{
    HitTexts t;
    const PRefEntry e = SpecDB ? SpecDB->ReferenceEntry(hit.db_ID) : nullptr;
    if (!e) {
        // A hit read from a result file of another database.
        t.refID = QString("db ID %1").arg(hit.db_ID);
        t.name = "reference entry missing";
        return t;
    }
    t.found = true;
    t.refID = qs(e->RefID);
    t.name = qs(e->Spektrum->Text1.str());
    t.method = qs(methodText(e->Spektrum->Methode));
    return t;
}

// Fills one hit row that the caller has already inserted. The sample ID is left unwritten, since
// an empty one marks the row as a hit.
void TFrameIdentity::writeHitRow(int row, const THitEntry& hit)
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    const HitTexts t = hitTexts(hit);
    // The cell must not be empty: searchRow stops removing old hit rows at the first empty
    // reference ID, so an entry without an ID gets a blank.
    g.setCell(samplecol::RefID, row, t.refID.isEmpty() ? QString(" ") : t.refID);
    g.setCell(samplecol::Name, row, t.name);
    g.setCell(samplecol::Method, row, t.method);
    // The cell holds the score as converted by FloatToStr; the two decimals belong to the bar's
    // own text.
    g.setCell(samplecol::Rating, row, qs(FloatToStr(hit.score)));
    g.addProgress(samplecol::Rating, row, platform::toQColor(HitScoreColour), "%.2f");
    const PRefEntry e = t.found ? SpecDB->ReferenceEntry(hit.db_ID) : nullptr;
    // The loop ends at once for a missing entry, and otherwise at the shorter of the database's
    // descriptor count and the entry's own values.
    for (int k = 1; e && k < SpecDB->DescriptorCount() && k < static_cast<int>(e->DescriptorValues.size()); ++k) {
        const auto& values = SpecDB->Descriptor(k)->values;
        const int v = e->DescriptorValues[static_cast<std::size_t>(k)];
        // The stored value is an index into the descriptor's value list; one outside the list
        // leaves the cell as it is. Descriptor 1 goes into the first column after the fixed ones,
        // descriptor 2 into the next.
        if (v >= 0 && v < static_cast<int>(values.size()))
            g.setCell(SampleGridNonDescriptorColumns + k - 1, row, qs(values[static_cast<std::size_t>(v)]));
    }
}

void TFrameIdentity::writeBestScore(int row, double score)
{
    asgSampleSpectraGrid->setCell(samplecol::Rating, row, qs(FloatToStr(score)));
    asgSampleSpectraGrid->addProgress(samplecol::Rating, row, barGreen(), "%.1f");
}

// Appends the database's samples that are not yet in the grid, each followed by its stored hits.
// SpecDB must be set, as it is used without a test.
void TFrameIdentity::AddSamplesToGrid()
{
    setActivePage(SearchExecutionPage);
    platform::StringGrid& g = *asgSampleSpectraGrid;
    const TSpectralDataBase& db = *SpecDB;
    // Rows 0 and 1 are headers. The first row with an empty name is where new rows begin.
    int row = 2;
    while (row < g.rowCount() && !g.cell(samplecol::Name, row).isEmpty())
        ++row;
    // A spectrum is listed once per sample: two samples may hold spectra of one legend.
    std::set<std::pair<QString, QString>> listed;
    // Hit rows have no sample ID and are passed over, so a reference's name cannot be mistaken for
    // a listed spectrum.
    for (int r = 2; r < g.rowCount(); ++r)
        if (!g.cell(samplecol::SampleID, r).isEmpty())
            listed.emplace(g.cell(samplecol::SampleID, r), g.cell(samplecol::Name, r));
    // A negative setting counts as zero hits.
    const int maxHits = std::max(db.MaxHitsDisplayed, 0);
    int unsearchable = 0; // spectra without a search to run: one message for them all
    g.beginUpdate();
    for (const auto& sample : db.SamplesList()) {
        const QString id = qs(sample->SampleID);
        for (const auto& result : sample->SpecResultsList) {
            const QString legend = qs(result->Spektrum->Text1.str());
            // The insertion fails if the pair is already known, which also catches a repeat within
            // the samples being added now.
            if (!listed.emplace(id, legend).second)
                continue;
            if (row >= g.rowCount())
                g.setRowCount(row + 1);
            g.addCheckBox(samplecol::Search, row, true);
            g.addCheckBox(samplecol::Show, row, false);
            g.setCell(samplecol::SampleID, row, id);
            g.setCell(samplecol::RefID, row, SampleRowMark);
            g.setCell(samplecol::Name, row, legend);
            g.setCell(samplecol::Method, row, qs(methodText(result->Spektrum->Methode)));
            QString search = qs(result->SearchName);
            if (search.isEmpty()) {
                // The first definition is only proposed in the cell; the result itself takes the
                // name when searchRow runs.
                if (db.SearchesCount() > 0)
                    search = qs(db.Search(0)->Name);
                else
                    ++unsearchable;
            }
            g.setCell(samplecol::SearchName, row, search);
            const int hits = std::min(maxHits, static_cast<int>(result->HitList.size()));
            // Taken from the hit list itself, so the score appears even when the limit allows no
            // hit rows.
            if (!result->HitList.empty())
                writeBestScore(row, result->HitList.front().score);
            g.insertRows(row + 1, hits);
            for (int i = 0; i < hits; ++i) {
                writeHitRow(row + 1 + i, result->HitList[static_cast<std::size_t>(i)]);
                g.setCell(samplecol::Method, row + 1 + i, {}); // listed hits show no method
            }
            // Moves past the spectrum and its hits: a spectrum in row 2 with 3 hits puts the next
            // one in row 6.
            row += 1 + hits;
        }
    }
    g.endUpdate();
    g.fitColumnsToContents();
    if (unsearchable > 0)
        ShowMessage(NoSearchDefinedText);
}

// ---- the search ------------------------------------------------------------------------------

void TFrameIdentity::ExecuteDatabaseSearch()
{
    TSpectralDataBase& db = *SpecDB;
    if (db.EntryCount() == 0) {
        ShowMessage(NothingToSearchAgainstText);
        return;
    }
    // The view's own sample plot, whichever page is active.
    TFrameSpectra& plot = *FrameSampleSpectra;
    // The plot and the list describe the same curves by position, so they are emptied together.
    plot.RemoveAllSpectra();
    ListSampleSpectraPlot.clear();
    if (db.SamplesCount() == 0) {
        finishPlot(plot);
        ShowMessage(NoSampleSpectraText);
        return;
    }
    // Bottom to top: hit rows inserted below a row do not move the rows still to come. What
    // a spectrum could not do is told once for the whole run, in grid order.
    std::vector<std::string> problems;
    for (int row = asgSampleSpectraGrid->rowCount() - 1; row >= 2; --row)
        if (asgSampleSpectraGrid->checkBoxState(samplecol::Search, row))
            searchRow(row, problems);
    finishPlot(plot);
    asgSampleSpectraGrid->fitColumnsToContents();
    if (!problems.empty()) {
        // A long run names the first spectra and counts the rest: the box must fit the screen.
        constexpr std::size_t shown = 12;
        std::string text;
        std::size_t k = 0;
        // Problems were collected from the bottom row upwards, so reading them backwards restores
        // the grid order.
        for (auto it = problems.rbegin(); it != problems.rend() && k < shown; ++it, ++k)
            text += (text.empty() ? "" : "\r\n\r\n") + *it;
        // With 15 problems, 12 are written out and the last line says "... and 3 more spectra".
        if (problems.size() > shown)
            text += "\r\n\r\n... and " + std::to_string(problems.size() - shown) + " more spectra";
        ShowMessage(text);
    }
}

// Searches for one sample row and replaces the hit rows below it. The spectrum is found through
// the row's sample ID and name, so a row whose cells no longer match a stored result changes
// nothing.
void TFrameIdentity::searchRow(int row, std::vector<std::string>& problems)
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    TSpectralDataBase& db = *SpecDB;
    const std::string id = ss(g.cell(samplecol::SampleID, row));
    const std::string legend = ss(g.cell(samplecol::Name, row));
    const QString methodCell = g.cell(samplecol::Method, row);
    const std::string name = ss(g.cell(samplecol::SearchName, row));
    const int maxHits = std::max(db.MaxHitsDisplayed, 0);
    for (const auto& sample : db.SamplesList()) {
        if (sample->SampleID != id)
            continue;
        sample->DbName = db.DataBaseName();
        for (const auto& result : sample->SpecResultsList) {
            Spek_Type& spek = *result->Spektrum;
            // Only the row's own spectrum: the row's method and search name are its own.
            if (spek.Text1.str() != legend)
                continue;
            // The method chosen in the row is used only if the spectrum has none of its own. The
            // index of the matching text is the method code, and upper and lower case are treated
            // alike.
            if (spek.Methode == method::None && !methodCell.isEmpty())
                for (std::size_t k = 0; k < MethodDescriptorValues.size(); ++k)
                    if (methodCell.compare(textOf(MethodDescriptorValues, static_cast<int>(k)), Qt::CaseInsensitive) == 0) {
                        spek.Methode = static_cast<std::int32_t>(k);
                        break;
                    }
            result->SearchName = name;
            // Without a name the search is skipped before the hit list is cleared, so earlier hits
            // and their rows remain.
            if (name.empty()) {
                problems.push_back("spectrum: " + legend + "\r\n" + NoSearchNameText);
                continue;
            }
            result->HitList.clear();
            const std::vector<PSearchDefinition> group = db.SearchGroup(name);
            // A single spectral similarity definition uses the arrays that CreateRefArrays
            // prepares, so that call must come first. Any other type, or several definitions under
            // one name, goes through CalcHitList.
            if (group.size() == 1 && group[0]->SearchType == searchtype::SpectralSimilarity) {
                db.CreateRefArrays(spek, *group[0]);
                db.CalcHitListPreArray(spek, group, result->HitList);
            } else {
                db.CalcHitList(spek, group, result->HitList);
            }
            // Removes the hits of the previous search. The row below moves up after each removal,
            // so row + 1 is tested again until the next sample row, a blank row or the end of the
            // grid.
            while (row + 1 < g.rowCount() && !g.cell(samplecol::RefID, row + 1).isEmpty() &&
                   g.cell(samplecol::RefID, row + 1) != SampleRowMark)
                g.removeRows(row + 1, 1);
            const int hits = std::min(maxHits, static_cast<int>(result->HitList.size()));
            // Only as many rows as the display limit allows are added, while the hit list in the
            // result stays complete.
            g.insertRows(row + 1, hits);
            for (int i = 0; i < hits; ++i)
                writeHitRow(row + 1 + i, result->HitList[static_cast<std::size_t>(i)]);
            if (result->HitList.empty()) {
                // Clears the score and bar of an earlier search, which would otherwise seem to
                // belong to this one.
                g.setCell(samplecol::Rating, row, {});
                g.removeProgress(samplecol::Rating, row);
                problems.push_back("spectrum: " + legend + "\r\n" + NoHitsText);
            } else {
                writeBestScore(row, result->HitList.front().score);
            }
        }
    }
    // ExecuteDatabaseSearch emptied the plot, so a row whose show box is ticked has to be drawn
    // again with its new hits.
    if (g.checkBoxState(samplecol::Show, row))
        if (const PSpecResult r = db.SampleSpecResult(id, legend))
            PlotShowSpecResult(r, true);
}

// ---- the sample plot ---------------------------------------------------------------------------

QString TFrameIdentity::sampleLine(const TSpecResult& result) const
{
    std::string id;
    for (const auto& s : SpecDB->SamplesList())
        for (const auto& r : s->SpecResultsList)
            if (r.get() == &result)
                id = s->SampleID;
    return qs("SampleSpek\t" + id + "\t" + result.Spektrum->Text1.str());
}

// Draws a sample spectrum and directly after it its hits. Each curve adds one entry to
// plot.Spektren and one to ListSampleSpectraPlot, and this equal order is what
// PlotRemoveSpecResult relies on. With CalcAxes false the caller must update the axes and finish
// the plot.
void TFrameIdentity::PlotShowSpecResult(PSpecResult result, bool CalcAxes)
{
    if (!result || !result->Spektrum)
        return;
    TFrameSpectra& plot = *FrameSampleSpectra;
    const TSpectralDataBase& db = *SpecDB;
    // The plot works on copies, so the new legend, the line width and the normalising below do not
    // change the stored spectrum.
    SpekPtr sample = CopySpek(*result->Spektrum, true);
    // Two units wider than the general line width, to make the sample stand out from its hits.
    sample->Liniendicke = plot.GlobalLineWidth + 2;
    sample->Text1 = "Sample: " + result->Spektrum->Text1.str();
    plot.Spektren.push_back(std::move(sample));
    plot.ChartAddSpectrum(plot.Spektren.back().get(), false);
    ListSampleSpectraPlot.push_back(ss(sampleLine(*result)));
    const std::size_t hits = std::min<std::size_t>(static_cast<std::size_t>(std::max(db.MaxHitsDisplayed, 0)),
                                                   result->HitList.size());
    for (std::size_t i = 0; i < hits; ++i) {
        const THitEntry& hit = result->HitList[i];
        const SpekPointer ref = db.ReferenceSpectrum(hit.db_ID);
        if (!ref)
            continue; // no longer in the database: not drawn
        SpekPtr copy = CopySpek(*ref, true);
        copy->Text1 = hitLegend(hit.score, *ref);
        plot.Spektren.push_back(std::move(copy));
        plot.ChartAddSpectrum(plot.Spektren.back().get(), false);
        ListSampleSpectraPlot.push_back("RefSpek " + std::to_string(hit.db_ID));
    }
    // The header check box draws many results in a row and does the steps below once at the end.
    if (!CalcAxes)
        return;
    // The axis types come from the curve added last, and are set first because the normalising
    // takes the axes into account.
    displayTypesFromSpectrum(plot.Achsen, *plot.Spektren.back());
    if (options().IdentifySettings.NormalizeResultSpectraPlot)
        for (const SpekPtr& s : plot.Spektren)
            NormalizeToMax(*s, plot.Achsen, s->StartX, s->StartX + s->AnzahlWerte * s->dX);
    plot.ReCalcPlotSpectra();
    SetStatusPanel(0, " " + std::to_string(plot.Spektren.size()) + " Spectra");
    SetStatusPanel(1, " ");
    finishPlot(plot);
}

// Finds the sample's curve through its line in the list, then removes the hit curves after it and
// finally the sample's own. The caller finishes the plot.
void TFrameIdentity::PlotRemoveSpecResult(PSpecResult result)
{
    // A row whose cells were edited, or that was not searched again after the plot was
    // cleared, has no result or no curve: nothing to remove.
    if (!result || !result->Spektrum)
        return;
    const std::string line = ss(sampleLine(*result));
    const auto it = std::find(ListSampleSpectraPlot.begin(), ListSampleSpectraPlot.end(), line);
    if (it == ListSampleSpectraPlot.end())
        return;
    const int index = static_cast<int>(it - ListSampleSpectraPlot.begin());
    TFrameSpectra& plot = *FrameSampleSpectra;
    const std::size_t hits = std::min<std::size_t>(static_cast<std::size_t>(std::max(SpecDB->MaxHitsDisplayed, 0)),
                                                   result->HitList.size());
    for (std::size_t i = 0; i < hits; ++i) {
        const THitEntry& hit = result->HitList[i];
        const SpekPointer ref = SpecDB->ReferenceSpectrum(hit.db_ID);
        // The position stays the same in every pass, because removing a hit moves the next one
        // into its place. With the sample at 4 and hits at 5, 6 and 7, position 5 is removed three
        // times.
        const std::size_t next = static_cast<std::size_t>(index) + 1;
        // A reference that has left the database has no text to compare, and the sample may be the
        // last curve; both cases are passed over.
        if (!ref || next >= plot.Spektren.size())
            continue;
        // The legend goes through a ShortString<255> first, so that a long one is cut before it is
        // compared with the curve's text.
        if (plot.Spektren[next]->Text1.str() == ShortString<255>(hitLegend(hit.score, *ref)).str()) {
            ListSampleSpectraPlot.erase(ListSampleSpectraPlot.begin() + static_cast<std::ptrdiff_t>(next));
            plot.RemoveSpectrum(static_cast<int>(next));
        }
    }
    // The sample goes last, since its index is the base for finding the hits; list and plot lose
    // the same position.
    ListSampleSpectraPlot.erase(ListSampleSpectraPlot.begin() + index);
    plot.RemoveSpectrum(index);
}

// Removes all samples with their results from the plot, the grid and the database object. The
// message also covers the case that no database is loaded.
void TFrameIdentity::UnloadSearchResults()
{
    if (!SpecDB || SpecDB->SamplesCount() == 0) {
        ShowMessage(NothingToUnloadText);
        return;
    }
    TFrameSpectra& plot = *FrameSampleSpectra;
    plot.RemoveAllSpectra();
    ListSampleSpectraPlot.clear();
    platform::StringGrid& g = *asgSampleSpectraGrid;
    g.beginUpdate();
    // Runs from the bottom up, so a removed row does not shift the rows still to be checked.
    for (int row = g.rowCount() - 1; row >= 2; --row)
        if (!g.cell(samplecol::Name, row).isEmpty())
            g.removeRows(row, 1);
    // Leaves the two header rows and eight blank rows, where AddSamplesToGrid starts again.
    g.setRowCount(10);
    g.clearRows(2);
    g.endUpdate();
    // Goes from the last sample to the first, so the remaining indices stay valid.
    for (int i = SpecDB->SamplesCount() - 1; i >= 0; --i)
        SpecDB->RemoveSample(i);
    finishPlot(plot);
}

// ---- the sample grid's check boxes -------------------------------------------------------------

void TFrameIdentity::setSampleGridGrouped(bool grouped)
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    if (grouped) {
        g.splitCell(samplecol::SampleID, 0);
        g.groupColumn(samplecol::SampleID);
    } else {
        g.ungroup();
        g.setCell(samplecol::SampleID, 1, "sample ID");
        g.setCell(samplecol::SampleID, 0, "spectrum info");
        // Covers columns 3 to 6 of the top row: sample ID, reference ID, name and method.
        g.mergeCells(samplecol::SampleID, 0, 4, 1);
    }
}

// Handles the check boxes of the sample grid. Row 1 holds the header boxes, which act on many
// rows; below it, only the show column changes the plot at once, while the search boxes are read
// when a search runs.
void TFrameIdentity::asgSampleSpectraGridCheckBoxClick(int col, int row, bool state)
{
    platform::StringGrid& g = *asgSampleSpectraGrid;
    TFrameSpectra& plot = *FrameSampleSpectra;
    const auto resultOfRow = [&](int r) {
        // A row without a stored result can give null, which both plot methods accept.
        return SpecDB ? SpecDB->SampleSpecResult(ss(g.cell(samplecol::SampleID, r)), ss(g.cell(samplecol::Name, r)))
                      : nullptr;
    };
    if (row == 1) {
        if (col == samplecol::Group) {
            setSampleGridGrouped(state);
        } else if (col == samplecol::Search && g.rowCount() > 2) {
            // Only the rows visible at the moment are changed, so a filter limits which spectra
            // are picked for the search. The show box below goes through all rows.
            for (const int r : g.visibleRows())
                if (g.hasCheckBox(samplecol::Search, r))
                    g.setCheckBoxState(samplecol::Search, r, state);
        } else if (col == samplecol::Show && g.rowCount() > 2) {
            if (!state) {
                for (int r = 2; r < g.rowCount(); ++r)
                    if (g.checkBoxState(samplecol::Show, r)) {
                        g.setCheckBoxState(samplecol::Show, r, false);
                        PlotRemoveSpecResult(resultOfRow(r));
                    }
            } else {
                for (int r = 2; r < g.rowCount(); ++r)
                    if (g.hasCheckBox(samplecol::Show, r) && !g.checkBoxState(samplecol::Show, r)) {
                        g.setCheckBoxState(samplecol::Show, r, true);
                        if (isSampleRow(g, r))
                            PlotShowSpecResult(resultOfRow(r), false);
                    }
                // The plot can still be empty if no row had a result, and then there is no last
                // curve to take the axis types from.
                if (!plot.Spektren.empty())
                    displayTypesFromSpectrum(plot.Achsen, *plot.Spektren.back());
                plot.ReCalcPlotSpectra();
                SetStatusPanel(0, " " + std::to_string(plot.Spektren.size()) + " Spectra");
            }
            finishPlot(plot);
        }
        return;
    }
    if (col != samplecol::Show || row < 2 || g.rowCount() <= 2)
        return;
    g.setCheckBoxState(samplecol::Show, 1, true);
    if (state) {
        // Showing a single row sets the axes and finishes the plot itself; removing one does not,
        // so finishPlot follows in the other branch.
        PlotShowSpecResult(resultOfRow(row), true);
    } else {
        PlotRemoveSpecResult(resultOfRow(row));
        finishPlot(plot);
    }
}

} // namespace ardeno
