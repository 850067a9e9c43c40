#pragma once
// What the identification view decides for the cells of its four grids: which cells are
// edited and with which editor, the items of drop-down lists and filters, fonts and keys.
// Used by database/IdentityFrame.cpp and database/SearchExecution.cpp only.

#include "database/IdentityFrame.h"

#include "platform/grid/StringGrid.h"

#include <array>
#include <string_view>
#include <vector>

namespace ardeno {

// Columns of the sample grid.
namespace samplecol {
inline constexpr int Group = 0, Search = 1, Show = 2, SampleID = 3, RefID = 4, Name = 5, Method = 6, SearchName = 7,
                     Rating = 8;
}
// Columns of the search grid.
namespace searchcol {
inline constexpr int Group = 0, Name = 1, Type = 2, XArea = 3, Value1 = 4, Sep1 = 5, Value2 = 6, And = 7, Value3 = 8,
                     Sep2 = 9, Value4 = 10, Unit = 11, SpecType = 12, Impact = 13;
}
// Columns of the reference grid.
namespace refcol {
inline constexpr int ID = 0, Show = 1, RefID = 2, Name = 3;
}

// The colour of the impact and best-score bars.
inline QColor barGreen() { return QColor(0, 128, 0); }

// The text of a sample row's reference-ID cell.
inline constexpr const char* SampleRowMark = "--";
inline constexpr const char* AllValuesText = "all values";
// The x units offered for a search's window, and their codes.
inline constexpr std::pair<const char*, int> UnitTexts[] = {{"nm", 1}, {"µm", 4}, {"1/cm", 2},
                                                            {"eV", 3}, {"keV", 6}, {"THz", 7}};

struct TFrameIdentity::Behaviours {
    struct Descriptor : platform::GridBehaviour {
        TFrameIdentity& f;
        explicit Descriptor(TFrameIdentity& frame) : f(frame) {}
        bool canEditCell(int col, int row) override;
        void cellFont(int col, int row, bool& bold, bool& italic) override;
        bool keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    };
    struct Reference : platform::GridBehaviour {
        TFrameIdentity& f;
        explicit Reference(TFrameIdentity& frame) : f(frame) {}
        bool canEditCell(int col, int row) override;
        platform::GridEditor editorType(int col, int row) override;
        QStringList editorItems(int col, int row) override;
        QStringList columnFilter(int col) override;
    };
    struct Search : platform::GridBehaviour {
        TFrameIdentity& f;
        explicit Search(TFrameIdentity& frame) : f(frame) {}
        bool canEditCell(int col, int row) override;
        platform::GridEditor editorType(int col, int row) override;
        QStringList editorItems(int col, int row) override;
        std::pair<int, int> spinRange(int col, int row) override;
        QStringList columnFilter(int col) override;
        bool keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    };
    struct Sample : platform::GridBehaviour {
        TFrameIdentity& f;
        explicit Sample(TFrameIdentity& frame) : f(frame) {}
        bool canEditCell(int col, int row) override;
        platform::GridEditor editorType(int col, int row) override;
        QStringList editorItems(int col, int row) override;
        QStringList columnFilter(int col) override;
    };
    Descriptor descriptor;
    Reference reference;
    Search search;
    Sample sample;
    explicit Behaviours(TFrameIdentity& f) : descriptor(f), reference(f), search(f), sample(f) {}
};

// A grid's distinct texts of a column below its fixed rows, after "Select all".
QStringList distinctColumnTexts(const platform::StringGrid& grid, int col);

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

inline int indexOfText(const std::vector<std::string>& values, const QString& text)
{
    const std::string t = ss(text);
    const auto it = std::find(values.begin(), values.end(), t);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

template <std::size_t N>
int indexOfText(const std::array<std::string_view, N>& texts, const QString& text)
{
    const std::string t = ss(text);
    for (std::size_t k = 0; k < N; ++k)
        if (texts[k] == t)
            return static_cast<int>(k);
    return -1;
}

template <std::size_t N>
QString textOf(const std::array<std::string_view, N>& texts, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return {};
    return QString::fromUtf8(texts[static_cast<std::size_t>(index)].data(),
                             static_cast<qsizetype>(texts[static_cast<std::size_t>(index)].size()));
}


} // namespace ardeno
