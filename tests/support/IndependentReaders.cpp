/*
 * Hands spectrum files to a node script and takes its standard output back as one JSON array. The
 * first function tells whether node and its packages are there, so a test can ask before it calls
 * the second. The second treats each way the run can fail as a test failure with its own message
 * and returns no value.
 */
#include "support/IndependentReaders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace ardeno::test {

namespace {
constexpr const char* Modules = ARDENO_NPM_DIR;
}

QString independentReadersMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed");
    // Stops at the first missing package, so the text names one even when both are absent.
    for (const char* package : {"jcampconverter", "spc-parser"})
        if (!std::filesystem::is_directory(std::string(Modules) + "/node_modules/" + package))
            return QStringLiteral("%1 is not installed in %2 (scripts/test.sh installs it)")
                .arg(QString::fromUtf8(package), QString::fromUtf8(Modules));
    return {};
}

std::optional<QJsonArray> readWithIndependentReaders(const std::vector<std::string>& files)
{
    // The script gets the package folder as its first argument and the spectrum files after it, in
    // the caller's order.
    QStringList args{QString::fromStdString(std::string(ARDENO_SOURCE_DIR) + "/tests/npm/read-spectra.cjs"),
                     QString::fromUtf8(Modules)};
    for (const std::string& f : files)
        args << QString::fromStdString(f);
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("node")), args);
    if (!p.waitForStarted(60000)) {
        ADD_FAILURE() << "node did not start";
        return std::nullopt;
    }
    if (!p.waitForFinished(120000)) {
        // The wait after kill lets the process end before p is destroyed.
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "node did not finish in two minutes";
        return std::nullopt;
    }
    if (p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    QJsonParseError error;
    // Valid JSON that is no array turns into an empty array here without a parse error; the count
    // check below then reports it if files were asked for.
    const QJsonArray found = QJsonDocument::fromJson(p.readAllStandardOutput(), &error).array();
    if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << error.errorString().toStdString();
        return std::nullopt;
    }
    // Callers match results to files by position, so a short or long array is refused as a whole.
    if (found.size() != static_cast<qsizetype>(files.size())) {
        ADD_FAILURE() << "node read " << found.size() << " of " << files.size() << " files";
        return std::nullopt;
    }
    return found;
}

} // namespace ardeno::test
