/*
 * Turns a record into what exported files hold: a checked point count, y values in the export's
 * unit, numbers with a decimal point and dates split into parts. valueCountToSave comes first,
 * since exportYValues sizes its output by the n it is given. parseDatum and dateTimeValue form a
 * second chain, from a date text to a day number.
 */
#include "formats/ExportValues.h"

#include "core/Axes.h"
#include "core/Errors.h"
#include "core/Numbers.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace ardeno {

namespace {

// The decimal comma of a number appended from position at becomes a point.
void pointDecimal(std::string& out, std::size_t at)
{
    // The search starts at at because out may already hold text whose commas must stay.
    if (const auto c = out.find(',', at); c != std::string::npos)
        out[c] = '.';
}

} // namespace

std::size_t valueCountToSave(const Spek_Type& s)
{
    // A negative AnzahlWerte is raised to 0 before the cast, which would otherwise make it a huge
    // count. With 500 stored values, a count of 700 gives 500.
    const std::size_t n = std::min<std::size_t>(s.OrdinatenWerte.size(),
                                                 static_cast<std::size_t>(std::max(s.AnzahlWerte, 0)));
    if (n == 0)
        throw Error("\"" + s.Text1.str() + "\" " + std::string(NoValuesToSaveText));
    return n;
}

int exportYCode(int yachse, int viewCode)
{
    // Fraction and percent records share one code, so the exported unit does not depend on which
    // form the record holds.
    switch (yachse) {
    case yunit::Transmittance:
    case yunit::TransmittancePercent: return yunit::Transmittance;
    case yunit::Reflectance:
    case yunit::ReflectancePercent: return yunit::Reflectance;
    case yunit::Absorbance:
    case yunit::Intensity:
    case yunit::Log1R:
    case yunit::KubelkaMunk:
    case yunit::Counts:
    case yunit::ArbitraryUnits: return yunit::Absorbance;
    case yunit::Epsilon: return yunit::Epsilon;
    case yunit::LogEpsilon: return yunit::LogEpsilon;
    case yunit::CountsPerSecond: return ydisplay::PerSecond;
    default: return viewCode;
    }
}

std::vector<double> exportYValues(const Spek_Type& s, const Achsdata& achsen, std::size_t n)
{
    // Only the copy gets the export's y code; the view's own axes stay as they are.
    Achsdata axes = achsen;
    axes.YTyp = static_cast<std::uint8_t>(exportYCode(s.yachse, achsen.YTyp));
    const AxisConverter conv(s, axes);
    std::vector<double> y(n);
    conv.yValues(y);
    return y;
}

void appendPointF(std::string& out, double v, int p, int d)
{
    const std::size_t at = out.size();
    appendF(out, v, p, d);
    pointDecimal(out, at);
}

void appendPointG(std::string& out, double v, int p)
{
    const std::size_t at = out.size();
    appendG(out, v, p);
    pointDecimal(out, at);
}

std::optional<DatumParts> parseDatum(const std::string& datum)
{
    const QString text = QString::fromStdString(datum).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime when;
    const QString own = QString::fromStdString(numberSettings().DateTimeFormat);
    const QLocale system = QLocale::system();
    // The first form that fits wins, so the order settles ambiguous texts: 03/04/2024 is 3 April
    // whatever the system locale, unless the program's own form reads it otherwise.
    for (const QString& form :
         {own, QStringLiteral("dd.MM.yyyy hh:mm"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd/MM/yyyy hh:mm:ss"),
          QStringLiteral("dd/MM/yyyy hh:mm"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy/MM/dd hh:mm:ss"),
          QStringLiteral("yyyy/MM/dd hh:mm"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
          QStringLiteral("yyyy-MM-ddThh:mm:ss"), QStringLiteral("yyyy-MM-dd"),
          system.dateTimeFormat(QLocale::ShortFormat), system.dateTimeFormat(QLocale::LongFormat),
          system.dateFormat(QLocale::ShortFormat)}) {
        when = QDateTime::fromString(text, form);
        if (when.isValid())
            break;
        // A text read only as a date counts as midnight of that day.
        if (const QDate day = QDate::fromString(text, form); day.isValid()) {
            when = QDateTime(day, QTime(0, 0));
            break;
        }
    }
    if (!when.isValid())
        return std::nullopt;
    const QDate d = when.date();
    const QTime t = when.time();
    return DatumParts{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

double dateTimeValue(const DatumParts& d)
{
    // 1 January 1970, 12:00 gives 25569 days plus 43200 / 86400, so 25569.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(d.year, d.month, d.day));
    return static_cast<double>(days) + (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
}

} // namespace ardeno
