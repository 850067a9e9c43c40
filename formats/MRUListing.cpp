/*
 * Records file names and their folders in two lists and looks entries up by number. Add fills the
 * name list and then passes the same name to AddPath, which cuts it to its folder; both lists
 * share one insertion helper and one lookup helper.
 */
#include "formats/MRUListing.h"

#include <QString>

#include <algorithm>

namespace ardeno {

namespace {

bool sameNoCase(const std::string& a, const std::string& b)
{
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void addEntry(std::vector<std::string>& list, const std::string& entry, std::int32_t maxItems)
{
    if (std::any_of(list.begin(), list.end(), [&](const std::string& e) { return sameNoCase(e, entry); }))
        return;
    list.insert(list.begin(), entry);
    // A list within MaxItems stays within it after this single removal; with MaxItems 0 the new
    // entry itself goes. The signed 64-bit comparison keeps a negative MaxItems negative.
    if (static_cast<std::int64_t>(list.size()) > maxItems)
        list.pop_back();
}

std::string entryAt(const std::vector<std::string>& list, int n)
{
    return n < 0 || n >= static_cast<int>(list.size()) ? std::string() : list[static_cast<std::size_t>(n)];
}

} // namespace

std::string folderOf(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

void TMRUList::Add(const std::string& fileName)
{
    addEntry(FilenameList, fileName, MaxItems);
    AddPath(fileName);
}

void TMRUList::AddPath(const std::string& fileName)
{
    addEntry(FilepathList, folderOf(fileName), MaxItems);
}

std::string TMRUList::GetString(int n) const
{
    return entryAt(FilenameList, n);
}

std::string TMRUList::GetPathString(int n) const
{
    return entryAt(FilepathList, n);
}

} // namespace ardeno
