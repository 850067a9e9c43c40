/*
 * Derives a film thickness from the spacing of fringe maxima and drives the dialog around that
 * calculation. Showing the dialog fills its fields from the view and then from the stored options,
 * with starting_ holding back the list's change signal meanwhile. The Calculate button or a newly
 * chosen spectrum reads the fields, hands them to CalculateFilmThickness and puts the outcome into
 * the memo and the clipboard. The calculation itself touches no widget and leaves the given
 * spectrum unchanged. Closing the dialog in either way writes the fields back to the options for
 * the next showing.
 */
#include "processing/FilmThickness.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "core/Smoothing.h"
#include "core/Statistics.h"
#include "processing/OperationDialog.h"
#include "view/SpectraFrame.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace ardeno {

namespace {

// Both slash kinds count as separators, so "data\run/a.dat" gives "a.dat"; a path without one
// comes back whole.
std::string fileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last separator stays on the folder, so folder and file name put together give the path
// again. Without a separator the folder is empty.
std::string folderPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The limits are compared while the value is still a double, because casting one outside the int
// range is undefined. Halves go to the even neighbour in the default rounding mode: 2.5 gives 2.
int roundedAxisValue(double v)
{
    const double r = std::nearbyint(v);
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : static_cast<int>(r);
}

} // namespace

FilmThicknessResult CalculateFilmThickness(const Spek_Type& spek, const Achsdata& achsen, double n, double theta,
                                           int x1, int x2)
{
    FilmThicknessResult r;
    const std::string file = fileNamePart(spek.DateiName.str());
    const double phi = theta * 0.017453292519943295769;
    // This is the square of the refraction term: n = 1.5 at 30 degrees gives 2.25 - 0.25 = 2. It
    // has to be above 0, since its root is a divisor further down.
    const double radicand = n * n - std::sin(phi) * std::sin(phi);
    // Written as a negation so that a NaN from the inputs is refused as well.
    if (!(radicand > 0))
        throw Error(filmtext::NoRealAngle);

    // The smoothed copy the maxima are found on.
    SpekPtr smoothed = CopySpek(spek, false);
    smoothed->Text1 = spek.Text1.str() + "smoothed for film thickness";
    const int count = static_cast<int>(spek.OrdinatenWerte.size());
    smoothed->OrdinatenWerte.reserve(static_cast<std::size_t>(count));
    smoothed->AnzahlWerte = count;
    // Each point is fitted on the original spectrum and not on the copy being filled, so values
    // already smoothed do not feed into later ones.
    for (int i = 0; i < count; ++i)
        smoothed->OrdinatenWerte.push_back(
            StoreYWert(*smoothed, achsen, LocalPolynomialFitValueAt(spek, i, 1, achsen, 10, 3)));
    std::vector<int> peaks;
    FindPeaks(*smoothed, 0, 2, x1, x2, 5, peaks, achsen);
    const int m = static_cast<int>(peaks.size());
    r.maxima = m;

    // One maximum has no neighbour to measure a spacing to. Thickness and deviation then keep
    // their 0, and the clipboard line is still built from them.
    if (m < 2) {
        r.memo = {filmtext::TooFewMaxima, filmtext::TooFewMaxima2};
    } else {
        // Spacings in wavenumbers, whatever the display shows.
        Achsdata wavenumbers = achsen;
        // Fringes are compared by wavenumber spacing, so only this local copy of the axes is
        // switched; the caller's display unit stays as it is.
        wavenumbers.XTyp = xunit::Wavenumber;
        std::vector<double> spacing;
        // m maxima give m - 1 spacings. The absolute value makes the result independent of whether
        // wavenumbers rise or fall along the peak list.
        for (int k = 0; k + 1 < m; ++k)
            spacing.push_back(std::fabs(GetXWert(*smoothed, peaks[static_cast<std::size_t>(k + 1)], wavenumbers) -
                                        GetXWert(*smoothed, peaks[static_cast<std::size_t>(k)], wavenumbers)));
        double mean = 0;
        for (double d : spacing)
            mean += d;
        mean /= static_cast<double>(spacing.size());
        // With two maxima there is a single spacing and no spread to compute, so s starts as the
        // spacing itself. The deviation then equals the thickness, and the memo leaves its line
        // out unless there are more than two maxima.
        double s = spacing.front();
        if (spacing.size() > 1) {
            double sum = 0;
            for (double d : spacing)
                sum += (d - mean) * (d - mean);
            // Sample deviation: the divisor is one less than the number of spacings, which is why
            // at least two are needed here.
            s = std::sqrt(sum / static_cast<double>(spacing.size() - 1));
        }
        const double root = std::sqrt(radicand);
        // The factor 10000 turns cm into µm, as the spacing is in cm^-1. With radicand 2 and a
        // mean spacing of 1000 the result is 10000 / (2 * 1.4142 * 1000) = 3.536 µm.
        r.thickness = 10000 / (2 * root * mean);
        // Thickness goes with 1 / mean, so an error s in the spacing becomes thickness / mean * s.
        // Continuing the example, s = 50 gives 3.536 / 1000 * 50 = 0.177 µm.
        r.deviation = 10000 / (2 * root * mean * mean) * s;

        r.memo.push_back("filename: " + file);
        r.memo.push_back("filepath: " + folderPart(spek.DateiName.str()));
        // The wavenumber line names x2 first, the nanometre line x1. Other x units get no range
        // line.
        if (achsen.XTyp == xunit::Nanometer)
            r.memo.push_back("range:   " + std::to_string(x1) + " - " + std::to_string(x2) + " nm");
        else if (achsen.XTyp == xunit::Wavenumber)
            r.memo.push_back("range:   " + std::to_string(x2) + " - " + std::to_string(x1) + " cm^-1");
        r.memo.push_back("refractive index: " + FloatToStr(n));
        r.memo.push_back("incidence angle: " + FloatToStr(theta) + "°");
        r.memo.push_back("no. of evaluated maxima: " + std::to_string(m));
        r.memo.emplace_back();
        r.memo.push_back("=>  film thickness:  " + formatG(r.thickness, 4, 1) + " µm  <=");
        if (m > 2)
            r.memo.push_back("Std.Dev. film thickness: " + formatG(r.deviation, 1, 1) + " µm");
    }
    r.clipboard = file + "\t" + formatG(r.thickness, 4) + "\t" + formatG(r.deviation, 1) + "\t µm";
    return r;
}

// Builds and connects the widgets only; their contents arrive in FormActivate when the dialog is
// shown.
TFilmThicknessDia::TFilmThicknessDia(TFrameSpectra* view, QWidget* parent) : QDialog(parent), view_(view)
{
    setObjectName("FilmThicknessDia");
    setWindowTitle(filmtext::Caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    aocbSpectra_List = new QComboBox(this);
    aocbSpectra_List->setObjectName("aocbSpectra_List");
    layout->addWidget(aocbSpectra_List);

    auto* input = new QGroupBox("Input", this);
    auto* form = new QFormLayout(input);
    aeRefIndex = new QLineEdit(this);
    aeRefIndex->setObjectName("aeRefIndex");
    aeAngle = new QLineEdit(this);
    aeAngle->setObjectName("aeAngle");
    const auto rangeEdit = [this](const char* name) {
        auto* e = new QSpinBox(this);
        e->setObjectName(name);
        // The default range of a QSpinBox is 0 to 99 and would clamp axis values, so the limits
        // are opened to what roundedAxisValue can return.
        e->setRange(INT_MIN, INT_MAX);
        return e;
    };
    aeRangeStart = rangeEdit("aeRangeStart");
    aeRangeEnd = rangeEdit("aeRangeEnd");
    AdvMetroButton3 = new QPushButton("set current range!", this);
    AdvMetroButton3->setObjectName("AdvMetroButton3");
    form->addRow("refractive Index", aeRefIndex);
    auto* angle = new QHBoxLayout;
    angle->addWidget(aeAngle);
    angle->addWidget(new QLabel(" °", this));
    form->addRow("incidence angle", angle);
    form->addRow("range start:", aeRangeStart);
    form->addRow("range end:", aeRangeEnd);
    form->addRow(AdvMetroButton3);
    layout->addWidget(input);

    AdvMetroButton1 = new QPushButton("Calculate!", this);
    AdvMetroButton1->setObjectName("AdvMetroButton1");
    layout->addWidget(AdvMetroButton1);
    layout->addWidget(new QLabel("Results:", this));
    FilmMemo = new QPlainTextEdit(this);
    FilmMemo->setObjectName("FilmMemo");
    FilmMemo->setReadOnly(true);
    layout->addWidget(FilmMemo, 1);

    auto* buttons = new QHBoxLayout;
    AdvMetroButton4 = new QPushButton("Copy Results", this);
    AdvMetroButton4->setObjectName("AdvMetroButton4");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    buttons->addWidget(AdvMetroButton4);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Filling the list can move its index. Without the check on starting_ that would start a
    // calculation before the fields are set.
    connect(aocbSpectra_List, &QComboBox::currentIndexChanged, this, [this] {
        if (!starting_)
            SpectraListChange();
    });
    connect(AdvMetroButton3, &QPushButton::clicked, this, &TFilmThicknessDia::setCurrentRange);
    connect(AdvMetroButton1, &QPushButton::clicked, this, &TFilmThicknessDia::MemoSchreiben);
    connect(AdvMetroButton4, &QPushButton::clicked, this, [this] {
        std::string text = FilmMemo->toPlainText().toStdString();
        // The memo's lines, each ended by CR LF as the report was written.
        std::string out;
        for (char c : text) {
            if (c == '\n')
                out += "\r\n";
            else
                out += c;
        }
        QGuiApplication::clipboard()->setText(QString::fromStdString(out));
    });
    // accept ends in done(), so closing with this button stores the fields.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFilmThicknessDia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimising. Refilling
    // then would discard typed values and the report.
    if (!event->spontaneous())
        FormActivate();
}

void TFilmThicknessDia::setCurrentRange()
{
    if (!view_)
        return;
    double low = 0, high = 0;
    visibleXRange(*view_, low, high);
    aeRangeStart->setValue(roundedAxisValue(low));
    aeRangeEnd->setValue(roundedAxisValue(high));
}

void TFilmThicknessDia::FormActivate()
{
    starting_ = true;
    applyDialogStyle(*this);
    fillSpectraList(*aocbSpectra_List, view_, 0);
    aocbSpectra_List->setFocus();
    // The visible range goes in first as the default, and the stored limits replace it below. A
    // stored -1 means no limit was kept, so the visible one stays.
    setCurrentRange();
    const ProgramOptions& o = options();
    aeRefIndex->setText(QString::fromStdString(FloatToStr(o.Process_Schichtdicke_brechindex)));
    aeAngle->setText(QString::fromStdString(FloatToStr(o.Process_Schichtdicke_einfallswinkel)));
    if (o.Process_Schichtdicke_XAnf != -1)
        aeRangeStart->setValue(o.Process_Schichtdicke_XAnf);
    if (o.Process_Schichtdicke_XEnd != -1)
        aeRangeEnd->setValue(o.Process_Schichtdicke_XEnd);
    const QString unit = view_ ? " " + QString::fromStdString(xUnitName(view_->Achsen.XTyp)) : QString();
    aeRangeStart->setSuffix(unit);
    aeRangeEnd->setSuffix(unit);
    FilmMemo->clear();
    if (view_)
        HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
    // Cleared last, after everything that may change the list's index.
    starting_ = false;
}

void TFilmThicknessDia::SpectraListChange()
{
    if (!view_)
        return;
    HighlightSpectrum(*view_, aocbSpectra_List->currentIndex());
    MemoSchreiben();
}

void TFilmThicknessDia::MemoSchreiben()
{
    // The list index is used directly as index into Spektren, so the list must keep the order of
    // the view's spectra.
    const int index = aocbSpectra_List->currentIndex();
    if (!view_ || index < 0 || index >= static_cast<int>(view_->Spektren.size()))
        return;
    // Emptied before the calculation, so after a failure no earlier report is left standing beside
    // the new inputs.
    FilmMemo->clear();
    try {
        const double n = StrToFloat(aeRefIndex->text().toStdString());
        const double theta = StrToFloat(aeAngle->text().toStdString());
        const FilmThicknessResult r = CalculateFilmThickness(*view_->Spektren[static_cast<std::size_t>(index)],
                                                             view_->Achsen, n, theta, aeRangeStart->value(),
                                                             aeRangeEnd->value());
        QStringList lines;
        for (const std::string& l : r.memo)
            lines << QString::fromStdString(l);
        FilmMemo->setPlainText(lines.join('\n'));
        QGuiApplication::clipboard()->setText(QString::fromStdString(r.clipboard));
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
    FilmMemo->moveCursor(QTextCursor::Start);
}

void TFilmThicknessDia::done(int result)
{
    // QDialog calls this for accept and reject alike, so Escape saves the fields too. Text that is
    // not a number leaves its old option in place, while the range is stored without a check.
    ProgramOptions& o = options();
    if (const auto n = tryStrToFloat(aeRefIndex->text().toStdString()))
        o.Process_Schichtdicke_brechindex = *n;
    if (const auto a = tryStrToFloat(aeAngle->text().toStdString()))
        o.Process_Schichtdicke_einfallswinkel = *a;
    o.Process_Schichtdicke_XAnf = aeRangeStart->value();
    o.Process_Schichtdicke_XEnd = aeRangeEnd->value();
    QDialog::done(result);
}

} // namespace ardeno
