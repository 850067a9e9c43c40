#pragma once
// The recent files and folders of the main window: two short lists, most recent first. The
// owner restores them from the settings store at start and stores them at close; this class
// does no input or output of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace ardeno {

class TMRUList {
public:
    std::vector<std::string> FilenameList; // full file names, entry 0 the most recent
    std::vector<std::string> FilepathList; // folders with their trailing '/', entry 0 the most recent
    std::int32_t MaxItems = 0;             // capacity of each list, set by the owner

    int Count() const { return static_cast<int>(FilenameList.size()); }
    int PathCount() const { return static_cast<int>(FilepathList.size()); }

    // Records a file and its folder. A name already listed (without regard to case) keeps its
    // place; a new one goes to the top, and the last entry goes when the list is then longer
    // than MaxItems (one entry per call).
    void Add(const std::string& fileName);
    // Records only the folder of fileName (a folder given with its trailing '/' is its own folder).
    void AddPath(const std::string& fileName);

    // Entry n, or an empty text when n is out of range.
    std::string GetString(int n) const;
    std::string GetPathString(int n) const;
};

// The folder part of a file name, up to and including the last '/' ("" for a bare name).
std::string folderOf(const std::string& fileName);

} // namespace ardeno
