/*
 * Collects copies of live spectra in two alternating lists, writes a list to one file once it
 * holds a full batch, and builds the names of the files and of the spectra. AddSpek fills the list
 * that CurrentList selects, writeList saves and empties it, and only after that does the index
 * move to the other list. A file path starts in CreateFilename, and batchPath then checks that it
 * stays inside Filepath and picks a free name. A failed write throws an Error that names the file
 * and leaves the list and GlobalCounter untouched, so the same spectra can be written later.
 */
#include "acquisition/LiveSaving.h"

#include "core/Axes.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "core/Utils.h"
#include "formats/BatchExport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ardeno {

LiveClock liveClockNow()
{
    // Date and time come from one reading, so they belong together even when midnight passes
    // during the call.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

namespace livesavingtext {
std::string batchNotWritten(const std::string& fileName, const std::string& reason)
{
    return "Live saving: \"" + fileName + "\" could not be written (" + reason +
           ").\r\nThe spectra are kept and written with the next batch.";
}
} // namespace livesavingtext

namespace {

// n written with at least digits digits, zero-padded ("%.*d").
std::string padded(int n, int digits)
{
    // The precision pads but does not cut: 7 with three digits gives "007", 1234 stays "1234". The
    // upper limit of 40 keeps the text inside the buffer. With 0 digits the number 0 gives an
    // empty text.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*d", std::clamp(digits, 0, 40), n);
    return buffer;
}

std::string extensionOf(int filetype)
{
    switch (filetype) {
    case 21: return ".csv";
    case 28: return ".dx";
    case 30: return ".spc";
    case 81: return ".tqd";
    default: return {};
    }
}

// The separators of the program's date-time form: the first character between the date's
// (the time's) letters.
char separatorIn(const std::string& format, std::string_view letters, char fallback)
{
    // The letters are case-sensitive, so "hms" skips the month's capital M. In "dd.MM.yyyy
    // hh:mm:ss" the date letters give '.' and the time letters ':'. A space after the first
    // letters gives the fallback.
    bool inside = false;
    for (char c : format) {
        const bool letter = letters.find(c) != std::string_view::npos;
        if (letter)
            inside = true;
        else if (inside)
            return c == ' ' ? fallback : c;
    }
    return fallback;
}

std::string defaultFolder()
{
    std::string folder = coreSettings().DataFolder;
    if (folder.empty())
        folder = (QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Ardeno").toStdString();
    // batchPath compares the folder with a file's parent path, which carries no trailing slash. A
    // lone "/" is kept, being the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

TFileSaving::TFileSaving() : Filepath(defaultFolder()) {}

std::string TFileSaving::CreateFilename(const std::string& deviceId) const
{
    std::string name = MakeValidFileName(Filename_stem);
    const std::string sep = MakeValidFileName(Separator);
    if (AppendID)
        name += sep + MakeValidFileName(deviceId);
    if (AppendDate) {
        const LiveClock c = clock();
        name += sep + padded(c.year, 4) + padded(c.month, 2) + padded(c.day, 2);
    }
    if (AppendTime) {
        const LiveClock c = clock();
        name += sep + padded(c.hour, 2) + padded(c.minute, 2) + padded(c.second, 2);
    }
    if (AutoIncrement)
        name += sep + padded(GlobalCounter, Incr_digits);
    return name + extensionOf(Filetype);
}

std::string TFileSaving::batchPath(const std::string& deviceId) const
{
    const std::string file = CreateFilename(deviceId);
    const std::filesystem::path folder = std::filesystem::path(Filepath).lexically_normal();
    const std::filesystem::path full = (folder / file).lexically_normal();
    // A name of ".." in /data normalises to "/", whose parent is not /data, and a separator inside
    // the name changes the parent too. An empty name would pass the parent test, so it is tested
    // by itself.
    if (file.empty() || full.parent_path() != folder.lexically_normal() || full.filename() == ".." ||
        full.filename() == ".")
        throw Error(livesavingtext::batchNotWritten(full.string(), livesavingtext::OutsideFolder));
    return nextFreeFileName(full.string());
}

void TFileSaving::writeList(SpekList& list, const Context& context)
{
    // The path is built before the type is checked so that the message can name the file. The
    // folder is created only after both have passed.
    const std::string path = batchPath(context.deviceId);
    if (extensionOf(Filetype).empty())
        throw Error(livesavingtext::batchNotWritten(path, livesavingtext::UnknownFileType));
    QDir().mkpath(QString::fromStdString(Filepath));
    const Achsdata axes = context.axes ? *context.axes : Achsdata{};
    try {
        SaveSpectraBatch(list, path, true, -1, axes, nullptr);
    } catch (const std::exception& e) {
        throw Error(livesavingtext::batchNotWritten(path, e.what()));
    }
    // The export may return without an exception and without a file; clearing the list then would
    // lose the spectra.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        throw Error(livesavingtext::batchNotWritten(path, "nothing was written"));
    // The counter advances by spectra, not by files: batches of 10 starting at 0 are numbered 000,
    // 010, 020.
    GlobalCounter += static_cast<int>(list.size());
    list.clear();
}

void TFileSaving::AddSpek(const Spek_Type& in, const Context& context)
{
    if (CurrentList != 0 && CurrentList != 1)
        return;
    SpekList& list = CurrentList == 0 ? SpecList0 : SpecList1;
    SpekPtr copy = CopySpek(in, true);
    list.push_back(std::move(copy));
    // The spectrum is already in the list, so the first one asks for colour 1.
    if (context.colour)
        list.back()->Farbe = context.colour(static_cast<int>(list.size()));
    // A batchsize of 10 with 3 devices makes 30 spectra. A batchsize of 0 or less writes each
    // spectrum at once. After a failed write at 30 the list keeps growing, and spectrum 31 tries
    // the whole list again.
    const long long full = static_cast<long long>(std::max(batchsize, 0)) * std::max(context.devices, 1);
    if (static_cast<long long>(list.size()) < full)
        return;
    // A batch that fails stays where it is and is written with the next one.
    writeList(list, context);
    CurrentList = CurrentList == 0 ? 1 : 0;
}

// The list not being filled goes first, so spectra left there come out before newer ones. A
// failing write ends the loop, and that list and the one after it keep their spectra.
void TFileSaving::ClearLists(const Context& context)
{
    // The list that receives spectra holds the incomplete batch; the other one is empty
    // unless a write failed.
    for (SpekList* list : {CurrentList == 0 ? &SpecList1 : &SpecList0, CurrentList == 0 ? &SpecList0 : &SpecList1})
        if (!list->empty())
            writeList(*list, context);
}

void TFileSaving::discardLists()
{
    SpecList0.clear();
    SpecList1.clear();
}

std::string TSpectrumNaming::CreateSpectrumName(const std::string& deviceId, int devices) const
{
    std::string name = SpecName_stem;
    if (AppendID)
        name += " " + deviceId;
    const std::string& format = numberSettings().DateTimeFormat;
    if (AppendDate) {
        const LiveClock c = clock();
        // Only the separator follows the program's format; the order stays year, month, day, as in
        // "2024.03.05".
        const char sep = separatorIn(format, "dMy", '/');
        name += " " + padded(c.year, 4) + sep + padded(c.month, 2) + sep + padded(c.day, 2);
    }
    if (AppendTime) {
        const LiveClock c = clock();
        const char sep = separatorIn(format, "hms", ':');
        name += " " + padded(c.hour, 2) + sep + padded(c.minute, 2) + sep + padded(c.second, 2) + "." +
                padded(c.msec, 3);
    }
    if (AutoIncrement) {
        // With several devices, mode 0 takes the acquisition counter, mode 1 the global one, and
        // another value appends no number. The counters are only read here; advancing them is left
        // to the caller.
        if (devices <= 1)
            name += " " + padded(GlobalCounter, Incr_digits);
        else if (Incr_mcNumbering == 0)
            name += " " + padded(AcquisitionCounter, Incr_digits);
        else if (Incr_mcNumbering == 1)
            name += " " + padded(GlobalCounter, Incr_digits);
    }
    return name;
}

} // namespace ardeno
