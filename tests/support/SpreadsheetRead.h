#pragma once
// Reads the cell texts of the first worksheet of a workbook written by the program, so
// tests compare them with what the program meant to write.

#include "core/FileIO.h"
#include "platform/Zip.h"

#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <utility>
#include <vector>

namespace ardeno::test {

// Rows of texts; a blank cell reads as empty, rows end at their last written cell. A number
// cell reads as its stored value text; numbers, when given, receives their (row, column).
inline std::vector<std::vector<std::string>> readSpreadsheet(
    const std::string& fileName, std::vector<std::pair<std::size_t, std::size_t>>* numbers = nullptr)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(fileName);
    platform::ZipArchive zip(bytes, fileName);
    std::string sheet, shared;
    for (std::size_t i = 0; i < zip.entries().size(); ++i) {
        if (zip.entries()[i].name == "xl/worksheets/sheet1.xml")
            sheet = zip.extract(i, 64 << 20);
        if (zip.entries()[i].name == "xl/sharedStrings.xml")
            shared = zip.extract(i, 64 << 20);
    }
    std::vector<std::string> strings;
    for (QXmlStreamReader x(QByteArray::fromStdString(shared)); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QStringLiteral("t"))
            strings.push_back(x.readElementText().toStdString());
    std::vector<std::vector<std::string>> rows;
    QXmlStreamReader x(QByteArray::fromStdString(sheet));
    std::size_t row = 0, col = 0;
    bool shared_ = true;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QStringLiteral("c")) {
            shared_ = x.attributes().value("t") == QStringLiteral("s");
            const QString ref = x.attributes().value("r").toString(); // "C12"
            col = 0;
            int i = 0;
            for (; i < ref.size() && ref[i].isLetter(); ++i)
                col = col * 26 + static_cast<std::size_t>(ref[i].unicode() - 'A' + 1);
            --col;
            row = ref.mid(i).toULong() - 1;
        } else if (x.name() == QStringLiteral("v")) {
            if (rows.size() <= row)
                rows.resize(row + 1);
            if (rows[row].size() <= col)
                rows[row].resize(col + 1);
            const QString v = x.readElementText();
            rows[row][col] = shared_ ? strings.at(v.toULong()) : v.toStdString();
            if (!shared_ && numbers)
                numbers->emplace_back(row, col);
        }
    }
    return rows;
}

} // namespace ardeno::test
