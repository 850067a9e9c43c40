#pragma once
// Spectrum files read by readers of other authors: the node packages pinned in tests/npm,
// installed into the build folder by scripts/test.sh, run through tests/npm/read-spectra.cjs.

#include <QJsonArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ardeno::test {

// Why the third-party readers cannot run here (node or the packages missing), or empty.
QString independentReadersMissing();

// One JSON object per file, in the order given: count, xCount, firstX, lastX, y, xUnit, yUnit,
// title, date, or error. Adds a test failure and gives nothing when node fails.
std::optional<QJsonArray> readWithIndependentReaders(const std::vector<std::string>& files);

} // namespace ardeno::test
