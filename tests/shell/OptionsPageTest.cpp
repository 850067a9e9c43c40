// The options page of the application menu: filled from the options when it opens, taken
// back by Apply, kept by "Keep options permanently" for the next start.

#include "ShellFixture.h"

#include "core/CorrectionSpectra.h"
#include "platform/ribbon/RibbonControls.h"
#include "platform/ribbon/AppStyle.h"
#include "platform/ribbon/Ribbon.h"
#include "shell/AppMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

using namespace ardeno;

namespace {

// Drives the options page through a shown application window. A test creates the window, opens the
// page through the application button, reads or edits controls found by object name, presses
// Apply, and then compares the program options, the view or the loaded correction spectrum.
// Options and core settings are reached through free functions rather than through the window, so
// they outlive it and a test can set them before the window or the page exists. Order matters: the
// window comes first, then the options, then opening the page, because the controls take their
// values at opening.
class OptionsPage : public test::ShellFixture {
public:
    // Dereferences the window, so it is valid only between createShown() and win.reset().
    TTMSFrame& menu() { return *win->FileMenuFrame; }
    void openPage()
    {
        win->AdvToolBarPager1->applicationButton()->click();
        // A failed ASSERT returns from this helper only; the calling test carries on with a page
        // that is not open.
        ASSERT_TRUE(menu().isOpen());
        menu().item(backstage::OptionsPage)->click();
        ASSERT_EQ(menu().PageID, backstage::OptionsPage);
    }
    // Finds a control at any depth below the option list by object name and type together; a right
    // name with the wrong T gives null as well.
    template <class T> T* control(const char* name)
    {
        T* c = menu().optionList()->findChild<T*>(QString::fromLatin1(name));
        // ASSERT cannot be used in a function that returns a value, so a missing control is
        // reported here and null still goes back to the caller, which will dereference it.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void apply() { menu().findChild<QToolButton*>("agbOptionsApply")->click(); }
    void TearDown() override
    {
        // The correction spectra do not belong to the window; without this call a spectrum loaded
        // by one test would still be there for the next one in the same process.
        FreeCorrectionSpectra();
        ShellFixture::TearDown();
    }
};

TEST_F(OptionsPage, Office2019BlackAppliedAndKeptIsTheStyleOfTheNextStart)
{
    createShown();
    openPage();
    EXPECT_EQ(control<QComboBox>("General_appstyle")->currentText(), "Office 2016 White");
    // The list index is the stored style code: item 12 becomes AppStyle 12 after Apply.
    control<QComboBox>("General_appstyle")->setCurrentIndex(12);
    apply();
    EXPECT_EQ(options().AppStyle, 12);
    EXPECT_TRUE(platform::currentAppLook().dark);
    EXPECT_EQ(win->aocb_AppStyle->currentText(), "Office 2019 Black");
    menu().findChild<QToolButton*>("agbOptionsWriteRegistry")->click();
    EXPECT_TRUE(prompts->shown.empty());

    // Ends the first run. With the window gone and the options back at their defaults, a 12 found
    // after the next createShown() can only come from what was written permanently.
    win.reset();
    initOptions();
    // Guards the checks below: if 12 were still in memory here, they would pass without anything
    // having been read back.
    ASSERT_EQ(options().AppStyle, AppStyleOffice2016White);
    createShown();
    EXPECT_EQ(options().AppStyle, 12);
    EXPECT_EQ(win->aocb_AppStyle->currentText(), "Office 2019 Black");
    EXPECT_TRUE(platform::currentAppLook().dark);
}

// Each case sets options, opens the page, checks what a control shows, may edit it, applies
// and checks the options.
struct PageCase {
    const char* what;
    // Runs on freshly initialised options, before the page is filled from them.
    std::function<void(ProgramOptions&)> before;
    std::function<void(OptionsPage&)> onPage; // checks and edits
    std::function<void(const ProgramOptions&)> after;
};

TEST_F(OptionsPage, ControlsShowAndTakeTheOptionsByTheirRules)
{
    using O = ProgramOptions;
    OptionsPage& t = *this;
    const auto field = [&t](const char* name) { return t.control<QLineEdit>(name); };
    const auto radio = [&t](const char* name) { return t.control<platform::RadioGroup>(name); };
    // The cases call field and radio by reference, so they must run inside this function. Several
    // pin values that change by a mere open and Apply: smoothing type 3 shows as item index 2 and
    // comes back as 2, and a step of 0.123456 shows as 0.12346 and is stored that way.
    const PageCase cases[] = {
        {"a tiny coefficient shows as 0 and survives",
         [](O& o) { o.Process_Calibrate_coeffB = 3e-12; },
         [&](OptionsPage&) { EXPECT_EQ(field("Process_Calibrate_coeffB")->text(), "0"); },
         [](const O& o) { EXPECT_EQ(o.Process_Calibrate_coeffB, 3e-12); }},
        {"typing 0 keeps the coefficient",
         [](O& o) { o.Process_Calibrate_coeffA = 0.5; },
         [&](OptionsPage&) {
             EXPECT_EQ(field("Process_Calibrate_coeffA")->text(), "0.5000");
             // The exact text "0" counts as unchanged, because a tiny value such as 3e-12 also
             // shows as "0" and must survive Apply. To store a real zero the user types "0.0", as
             // the next case does.
             field("Process_Calibrate_coeffA")->setText("0");
         },
         [](const O& o) { EXPECT_EQ(o.Process_Calibrate_coeffA, 0.5); }},
        {"typing 0.0 sets it to zero",
         [](O& o) { o.Process_Calibrate_coeffA = 0.5; },
         [&](OptionsPage&) { field("Process_Calibrate_coeffA")->setText("0.0"); },
         [](const O& o) { EXPECT_EQ(o.Process_Calibrate_coeffA, 0.0); }},
        {"calibration order 3 is the second item",
         [](O& o) { o.Process_Calibrate_order = 3; },
         [&](OptionsPage&) { EXPECT_EQ(radio("Process_Calibrate_order")->itemIndex(), 1); },
         [](const O& o) { EXPECT_EQ(o.Process_Calibrate_order, 3); }},
        {"baseline selective smoothing shows and stores percentile",
         [](O& o) { o.Process_Smooth_SmoothType = 3; },
         [&](OptionsPage&) { EXPECT_EQ(radio("Process_Smooth_SmoothType")->itemIndex(), 2); },
         [](const O& o) { EXPECT_EQ(o.Process_Smooth_SmoothType, 2); }},
        {"position tolerance in percent",
         [](O& o) { o.Plot_Peaklabels_PosTolerance = 0.004; },
         [&](OptionsPage& p) {
             // The option is a fraction and the control a percentage: 0.004 * 100 = 0.4, and Apply
             // divides it back to 0.004.
             EXPECT_DOUBLE_EQ(p.control<QDoubleSpinBox>("Plot_Peaklabels_PosTolerance")->value(), 0.4);
         },
         [](const O& o) { EXPECT_DOUBLE_EQ(o.Plot_Peaklabels_PosTolerance, 0.004); }},
        {"resampling step rounded to the decimals shown",
         [](O& o) { o.Process_Resample_NewStepwidth = 0.123456; },
         [&](OptionsPage&) { EXPECT_EQ(field("Process_Resample_NewStepwidth")->text(), "0.12346"); },
         [](const O& o) { EXPECT_DOUBLE_EQ(o.Process_Resample_NewStepwidth, 0.12346); }},
        {"scatter band width as a whole number",
         [](O& o) { o.RemoveScatterSettings.Bandwidth = 7.5; },
         [&](OptionsPage& p) { EXPECT_EQ(p.control<QSpinBox>("Process_RemoveScatter_BandWidth")->value(), 8); },
         [](const O& o) { EXPECT_EQ(o.RemoveScatterSettings.Bandwidth, 8); }},
        {"y axis code 14 shows as counts per second",
         [](O& o) { o.Process_Resample_NewYAxis = 14; },
         [&](OptionsPage& p) {
             // The two trailing blanks belong to the item text. Code 14 shares this item with code
             // 10, and Apply writes 10.
             EXPECT_EQ(p.control<QComboBox>("Process_Resample_NewYAxis")->currentText(), "Counts/sec  ");
         },
         [](const O& o) { EXPECT_EQ(o.Process_Resample_NewYAxis, 10); }},
        {"default x axis by its code",
         [](O& o) { o.UnknownXAxesType = 5; },
         [&](OptionsPage& p) {
             EXPECT_EQ(p.control<QComboBox>("File_DefaultXaxis")->currentText(), "Raman Shift [1/cm]");
             // The index is not the code here: item 1 stores axis code 4.
             p.control<QComboBox>("File_DefaultXaxis")->setCurrentIndex(1);
         },
         [](const O& o) { EXPECT_EQ(o.UnknownXAxesType, 4); }},
        {"ID rule from the beginning",
         [](O& o) { o.IdentifySettings.FixedLength = true; },
         [&](OptionsPage& p) {
             EXPECT_TRUE(p.control<QRadioButton>("Identify_FixedLength")->isChecked());
             // Checking one rule must also clear the other, since the options hold the choice in
             // two separate flags.
             p.control<QRadioButton>("Identify_FromBeginning")->setChecked(true);
         },
         [](const O& o) {
             EXPECT_FALSE(o.IdentifySettings.FixedLength);
             EXPECT_TRUE(o.IdentifySettings.FromBeginning);
         }},
        {"ID rule to the end",
         [](O&) {},
         [&](OptionsPage& p) { p.control<QRadioButton>("Identify_ToEnd")->setChecked(true); },
         [](const O& o) {
             // The third rule has no flag of its own; it is the state in which both flags are
             // false.
             EXPECT_FALSE(o.IdentifySettings.FixedLength);
             EXPECT_FALSE(o.IdentifySettings.FromBeginning);
         }},
        {"recent list length and undo steps copied",
         [](O& o) { o.File_MRUCount = 7; },
         [&](OptionsPage& p) {
             EXPECT_EQ(p.control<QSpinBox>("File_MRUCount")->value(), 7);
             p.control<QSpinBox>("General_UndoSteps")->setValue(33);
         },
         [](const O& o) {
             EXPECT_EQ(o.File_MRUCount, 7);
             EXPECT_EQ(o.UndoSteps, 33);
         }},
        {"a missing settings file leaves the option, an empty field clears it",
         [](O& o) { o.Acquire_ASEQ_Settings = "/nowhere/device.tqas"; },
         [&](OptionsPage&) { EXPECT_TRUE(field("Acquire_ASEQ_Settings")->text().isEmpty()); },
         [](const O& o) { EXPECT_EQ(o.Acquire_ASEQ_Settings, ""); }},
    };
    createShown();
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one window, so the options are reset each time to keep one case from
        // leaking into the next.
        initOptions();
        c.before(options());
        openPage();
        c.onPage(*this);
        apply();
        c.after(options());
        // openPage() clicks the application button and expects an open menu, so each round has to
        // leave it closed.
        menu().closeBackstage();
    }
    // Covers the whole table: no case may raise a message.
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(OptionsPage, ANumberFieldWithoutANumberChangesNoOption)
{
    createShown();
    options().File_MRUCount = 5;
    openPage();
    // A valid edit beside the invalid one: the option staying at 5 shows that Apply checks the
    // number fields before it takes anything over.
    control<QSpinBox>("File_MRUCount")->setValue(12);
    control<QLineEdit>("Process_Cutoff_XAnf")->setText("12a");
    apply();
    // Must be an ASSERT, because the next line indexes the first message.
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("12a"), std::string::npos);
    EXPECT_EQ(options().File_MRUCount, 5);
}

TEST_F(OptionsPage, CorrectionFilesLoadOnEveryApplyAndABadOneKeepsTheOldSpectrum)
{
    createShown();
    const std::string good = writeTqd("lamp.tqd", 1);
    const std::string bad = path("broken.tqd");
    {
        // The inner scope closes the file, and so flushes it, before Apply tries to read it.
        QFile f(QString::fromStdString(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a spectrum at all");
    }
    openPage();
    control<QLineEdit>("File_CorrEmission")->setText(QString::fromStdString(good));
    apply();
    ASSERT_NE(EmissionCorrectionSpectrum(), nullptr);
    EXPECT_TRUE(coreSettings().EmissionCorrectionLoaded);
    EXPECT_EQ(options().KorrSpekFilename, good);
    EXPECT_EQ(options().KorrSpekOrdner, tmp.path().toStdString());
    // Kept for comparing addresses only; the next Apply replaces the spectrum, so this pointer
    // must not be dereferenced afterwards.
    const Spek_Type* first = EmissionCorrectionSpectrum().get();
    apply();
    EXPECT_NE(EmissionCorrectionSpectrum().get(), first) << "the second Apply loads the file anew";
    const Spek_Type* loaded = EmissionCorrectionSpectrum().get();

    // A file that is there but does not load: named in a message; the spectrum and the
    // option stay, the other options are taken.
    control<QLineEdit>("File_CorrEmission")->setText(QString::fromStdString(bad));
    // Unlike a bad number, a file that fails to load does not stop the other options, so this 4
    // has to arrive.
    control<QSpinBox>("File_MRUCount")->setValue(4);
    apply();
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_NE(prompts->shown[0].find("broken.tqd"), std::string::npos);
    EXPECT_EQ(EmissionCorrectionSpectrum().get(), loaded);
    EXPECT_EQ(options().KorrSpekFilename, good);
    EXPECT_EQ(options().File_MRUCount, 4);

    // A file that is not there: only the folder follows the field.
    control<QLineEdit>("File_CorrEmission")->setText("/nowhere/else.tqd");
    apply();
    EXPECT_EQ(options().KorrSpekFilename, good);
    EXPECT_EQ(options().KorrSpekOrdner, "/nowhere");
    // Still the one message from the broken file: a path that does not exist is passed over
    // silently.
    EXPECT_EQ(prompts->shown.size(), 1u);
}

TEST_F(OptionsPage, LayoutComesFromAndGoesToTheCurrentView)
{
    createShown();
    fill(view(), 2);
    // Changes the view and not the options, so the values the page shows next can only have come
    // from the view.
    view().SpectraChart->legend().visible = false;
    view().GlobalLineWidth = 3;
    openPage();
    EXPECT_FALSE(control<QCheckBox>("Plot_Layout_ShowLegend")->isChecked());
    EXPECT_EQ(control<QSpinBox>("Plot_Spectra_LineWidth")->value(), 3);
    control<QCheckBox>("Plot_Layout_ShowLegend")->setChecked(true);
    control<QCheckBox>("Plot_Layout_ShowGrid")->setChecked(false);
    control<QComboBox>("Plot_Layout_AchsenFontSize")->setCurrentText("14");
    apply();
    EXPECT_TRUE(view().SpectraChart->legend().visible);
    // One check box governs the grids of both axes.
    EXPECT_FALSE(view().SpectraChart->leftAxis().grid.visible);
    EXPECT_FALSE(view().SpectraChart->bottomAxis().grid.visible);
    EXPECT_EQ(view().SpectraChart->bottomAxis().titleFont.pointSize(), 14);
    // Apply writes the layout twice, to the current view and to the options.
    EXPECT_TRUE(options().PlotLayout.LegendShow);
    EXPECT_EQ(options().PlotLayout.AxesFontSize, 14);

    // Reset refills the page; the layout controls still show the view.
    menu().findChild<QToolButton*>("agbOptionsReset")->click();
    EXPECT_TRUE(control<QCheckBox>("Plot_Layout_ShowLegend")->isChecked());
    EXPECT_EQ(control<QComboBox>("Plot_Layout_AchsenFontSize")->currentText(), "14");
}

TEST_F(OptionsPage, TypingInTheListClosesTheCommandKeys)
{
    createShown();
    openPage();
    // Set after the page is open, so that the change checked below is due to the focus alone.
    coreSettings().ShortcutsEnabled = true;
    QLineEdit* e = control<QLineEdit>("Identify_CompanyName");
    e->setFocus();
    // Lets pending focus events be handled before the flag is read.
    QApplication::processEvents();
    EXPECT_FALSE(coreSettings().ShortcutsEnabled);
    menu().findChild<QToolButton*>("agbOptionsApply")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(coreSettings().ShortcutsEnabled);
}

TEST_F(OptionsPage, TheEditionNamesItsSettingsFileAndAutoConnect)
{
    // The expected labels differ only in the blank after the colon, which the exact comparison
    // picks up.
    for (const auto& [edition, label] : {std::pair{edition::Brimwell, "Brimwell: "}, std::pair{edition::None, "Brimwell:"}}) {
        // Has to precede createShown(), so that the window is built under this edition.
        coreSettings().EditionVariant = edition;
        createShown();
        openPage();
        EXPECT_EQ(control<QLabel>("lAcquire_ASEQ_Settings")->text(), label);
        EXPECT_EQ(control<QCheckBox>("Acquire_AutoConnect")->text(), "auto-connect to Brimwell spectrometer");
        // Drops the window so that the next round builds a new one for the other edition.
        win.reset();
    }
}

} // namespace
