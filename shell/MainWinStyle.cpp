// The application style of the main window and the controls that change the look of the
// current spectra view: the style and accent colour selectors, the canvas colour, the line
// colour, width and type of the selected spectrum, the axis and legend fonts, and the old
// style menu bar that can stand in for the ribbon.

#include "shell/AppMenu.h"
#include "shell/Commands.h"
#include "shell/MainWin.h"

#include "automation/AutomationFrame.h"
#include "core/CoreSettings.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Options.h"
#include "core/Prompts.h"
#include "platform/Colors.h"
#include "platform/chart/Chart.h"
#include "platform/ribbon/AppStyle.h"
#include "shell/StyleLook.h"
#include "platform/ribbon/ColorSelector.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/ViewPager.h"
#include "view/SpectraFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <iterator>
#include <utility>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <array>
#include <map>

namespace ardeno {

using platform::ColorSelector;

namespace {

// Styles that let the user choose the accent colour.
bool offersAppColor(int style)
{
    // Inclusive ranges: 7 and 15 offer the accent colour, while 0 to 6, 16 and 17 do not. The
    // answer switches the colour selector on or off and decides in appLookOfStyle whether the
    // stored colour is used.
    return (style >= 7 && style <= 15) || style == 18 || style == 19;
}

// These sizes are only suggestions. The size boxes are editable, so fontSizeText also has to deal
// with whatever else is typed.
QStringList fontSizeItems()
{
    QStringList l;
    for (int s : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        l.append(QString::number(s));
    return l;
}

QComboBox* fontNameBox(platform::RibbonGroup* g, const QString& name)
{
    QComboBox* box = g->addDropDown(name, {}, 150);
    box->setEditable(true);
    box->addItems(QFontDatabase::families());
    // Without NoInsert, Enter would add each typed name to the list of installed families.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QComboBox* fontSizeBox(platform::RibbonGroup* g, const QString& name)
{
    QComboBox* box = g->addDropDown(name, {}, 56);
    box->setEditable(true);
    box->addItems(fontSizeItems());
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A combo box's text as a whole number; the conversion error when it is none.
std::optional<int> fontSizeText(const QComboBox& box)
{
    const std::string text = box.currentText().trimmed().toStdString();
    // Zero and negative numbers are turned down along with text, because a QFont point size must
    // be greater than zero. " 12 " gives 12; "0", "-3" and "12.5" give the message and no value.
    if (std::optional<int> v = tryStrToInt(text); v && *v > 0)
        return v;
    prompts().showError(ConvertError::notAnInteger(text).what());
    return std::nullopt;
}

// The selected spectrum of a view and its curve (null when it has none, as outside the
// flip window). False when the view holds no spectrum with that number.
bool selectedSpectrum(TFrameSpectra* view, Spek_Type*& spek, platform::chart::LineSeries*& curve)
{
    // Both results are cleared first, so a caller that gets false never holds a pointer from an
    // earlier call.
    spek = nullptr;
    curve = nullptr;
    if (!view)
        return false;
    const int n = view->Frame_SpekNummer;
    // The number is a zero-based index into Spektren: with three spectra 0 to 2 pass, while -1 and
    // 3 are refused.
    if (n < 0 || n >= static_cast<int>(view->Spektren.size()))
        return false;
    // Both pointers are borrowed: the spectrum stays owned by the view, so callers use them at
    // once and do not keep them.
    spek = view->Spektren[static_cast<std::size_t>(n)].get();
    curve = view->SpectraChart->series(view->seriesOfSpectrum(n));
    return true;
}

} // namespace

// The ribbon pages atpPlot and atpSpectra must exist before this runs, because their pointers are
// used without a check. The handlers further down rely on the controls made here and on the order
// of their items.
void TMainWin::buildStyleControls()
{
    // Plot/Views: the application style, its accent colour and the old style menu.
    platform::RibbonGroup* style = ribbonPage("atpPlot")->addGroup("atbAppStyle", "Style");
    aocb_AppStyle = style->addDropDown("aocb_AppStyle", {}, 170);
    // The position of a name in AppStyleNames is its style number, which the handler passes on
    // unchanged. The length is given explicitly because a string_view need not end in a null
    // character.
    for (std::string_view s : AppStyleNames)
        aocb_AppStyle->addItem(QString::fromUtf8(s.data(), qsizetype(s.size())));
    // QComboBox raises activated only for a choice by the user, so the setCurrentIndex call in
    // ChangeAppStyle does not come back here and start a second style change.
    connect(aocb_AppStyle, &QComboBox::activated, this, [this](int index) { aocb_AppStyleChange(index); });
    aocsAppColor = new ColorSelector("aocsAppColor", "Color");
    style->addWidget(aocsAppColor);
    connect(aocsAppColor, &ColorSelector::colorSelected, this, [this](const QColor& c) { aocsAppColorSelect(c); });
    auto* oldMenu = style->addGlowButton("AdvGlowButton12", "Old style menu", QIcon::fromTheme("application-menu"), false);
    oldMenu->setCheckable(false);
    connect(oldMenu, &QToolButton::clicked, this, [this] { AdvGlowButton12Click(); });

    // Spectra: the selected spectrum with its line properties and information.
    platform::RibbonPage* spectra = ribbonPage("atpSpectra");
    platform::RibbonGroup* line = spectra->addGroup("atbSpectrumLine", "Selected Spectrum");
    aocbSpectraList = line->addDropDown("aocbSpectraList", "spectrum:", 200);
    aocbSpectraList->setMaximumWidth(260);
    connect(aocbSpectraList, &QComboBox::activated, this, [this] { SpectraListChange(); });
    aosSpectrumLinewidth = line->addDropDown("aosSpectrumLinewidth", "Line Width:", 70);
    // Item 0 is width 1, so aosSpectrumLinewidthChange gets the width as index + 1. A list with
    // other steps would need another conversion there.
    for (int w = 1; w <= 10; ++w)
        aosSpectrumLinewidth->addItem(QString::number(w));
    connect(aosSpectrumLinewidth, &QComboBox::activated, this, [this] { aosSpectrumLinewidthChange(); });
    aosSpectrumLineType = line->addDropDown("aosSpectrumLineType", "Line Type:", 70);
    // The order is tied to aosSpectrumLineTypeChange, which turns the item's index into a pen
    // style by position.
    aosSpectrumLineType->addItems({"solid", "dash", "dot"});
    connect(aosSpectrumLineType, &QComboBox::activated, this, [this] { aosSpectrumLineTypeChange(); });
    aocsLineColor = new ColorSelector("aocsLineColor", "Line Color");
    line->addWidget(aocsLineColor);
    connect(aocsLineColor, &ColorSelector::colorSelected, this, [this](const QColor& c) { aocsLineColorSelect(c); });
    auto* info = new QToolButton;
    info->setObjectName("amSpecInformationButton");
    info->setText("Information");
    info->setIcon(QIcon::fromTheme("documentinfo"));
    info->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    info->setPopupMode(QToolButton::InstantPopup);
    info->setAutoRaise(true);
    auto* infoMenu = new QMenu(info);
    amSpecInformation = new QPlainTextEdit;
    amSpecInformation->setObjectName("amSpecInformation");
    amSpecInformation->setReadOnly(true);
    amSpecInformation->setLineWrapMode(QPlainTextEdit::NoWrap);
    amSpecInformation->setMinimumSize(440, 380);
    auto* infoAction = new QWidgetAction(infoMenu);
    // The action takes ownership of the text field and shows it inside the pop-up menu. The action
    // belongs to the menu and the menu to the button, so all of them are deleted together.
    infoAction->setDefaultWidget(amSpecInformation);
    infoMenu->addAction(infoAction);
    info->setMenu(infoMenu);
    line->addWidget(info);

    // Spectra: the canvas and the fonts of the current view.
    platform::RibbonGroup* canvas = spectra->addGroup("atbCanvas", "Canvas");
    aocsBackgroundColor = new ColorSelector("aocsBackgroundColor", "Background Color");
    canvas->addWidget(aocsBackgroundColor);
    // The colour sent with the signal is dropped here; aocsBackgroundClick reads it from the
    // selector itself.
    connect(aocsBackgroundColor, &ColorSelector::colorSelected, this, [this] { aocsBackgroundClick(); });
    platform::RibbonGroup* axes = spectra->addGroup("atbAxesFont", "Axes");
    aofsAxesFont = fontNameBox(axes, "aofsAxesFont");
    aofssAxesFontsize = fontSizeBox(axes, "aofssAxesFontsize");
    connect(aofsAxesFont, &QComboBox::activated, this, [this] { AxesFontChange(); });
    // Text that is not in the list raises no activated under NoInsert, so Enter needs its own
    // connection. If a typed name is in the list, the handler may run twice, which only sets the
    // same font again.
    connect(aofsAxesFont->lineEdit(), &QLineEdit::returnPressed, this, [this] { AxesFontChange(); });
    connect(aofssAxesFontsize, &QComboBox::activated, this, [this] { aofssAxesFontsizeChange(); });
    connect(aofssAxesFontsize->lineEdit(), &QLineEdit::returnPressed, this, [this] { aofssAxesFontsizeChange(); });
    platform::RibbonGroup* legend = spectra->addGroup("atbLegendFont", "Legend");
    aofsLegendFont = fontNameBox(legend, "aofsLegendFont");
    aofssLegendFontsize = fontSizeBox(legend, "aofssLegendFontsize");
    connect(aofsLegendFont, &QComboBox::activated, this, [this] { aofsLegendFontChange(); });
    connect(aofsLegendFont->lineEdit(), &QLineEdit::returnPressed, this, [this] { aofsLegendFontChange(); });
    connect(aofssLegendFontsize, &QComboBox::activated, this, [this] { aofssLegendFontsizeChange(); });
    connect(aofssLegendFontsize->lineEdit(), &QLineEdit::returnPressed, this, [this] { aofssLegendFontsizeChange(); });

    // The ribbon taking the focus shows the selection anew.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Qt passes null for a widget when the focus comes from or goes to another application,
        // hence the test of w. isAncestorOf does not count the ribbon itself, only the widgets
        // inside it.
        const auto inRibbon = [this](QWidget* w) { return w && AdvToolBarPager1->isAncestorOf(w); };
        // Only the step from outside to inside counts. Moving from one ribbon control to the next
        // leaves the selection alone, while returning from another application straight into the
        // ribbon counts as entering.
        if (inRibbon(now) && !inRibbon(old))
            AdvToolBarPager1Enter();
    });
}

// ---- the application style -------------------------------------------------------------------

void TMainWin::aocb_AppStyleChange(int index)
{
    // An empty combo box selection has index -1; the valid styles are 0 to 19.
    if (index < 0 || index >= 20)
        return;
    aocsAppColor->setEnabled(offersAppColor(index));
    ChangeAppStyle(index);
}

platform::AppLook appLookOfStyle(int styleIndex)
{
    // Working on the program's own options means that this form, too, can change the stored accent
    // colour, as described at the other overload.
    return appLookOfStyle(styleIndex, options());
}

// More than a query: in the KWP edition it overwrites o.AppColor with the edition's dark or light
// colour on each call, so a colour stored or picked before gives way. Callers that need AppColor
// must read it after this call.
platform::AppLook appLookOfStyle(int styleIndex, ProgramOptions& o)
{
    const bool dark = isDarkStyle(styleIndex);
    // 1. The KWP edition has its own accent colours.
    if (coreSettings().EditionVariant == edition::Kwp)
        o.AppColor = static_cast<int>(platform::fromQColor(dark ? QColor(0x1E, 0x90, 0xFF) : QColor(0x12, 0x12, 0x6D)));
    // 2. The accent colour applies to the styles that offer it.
    platform::AppLook look;
    look.dark = dark;
    // A dark style, or one without a choice of colour, keeps the accent that AppLook starts with.
    // Style 8, if not dark, gets the stored colour; style 5 does not.
    if (offersAppColor(styleIndex) && !dark)
        look.accent = platform::toQColor(TColor(o.AppColor));
    return look;
}

// Every change of style or accent colour comes through here, from the selector as well as from
// aocsAppColorSelect. It can be repeated with the same style, which is how a new accent colour is
// put into effect.
void TMainWin::ChangeAppStyle(int styleIndex)
{
    if (styleIndex < 0 || styleIndex >= 20)
        return;
    ProgramOptions& o = options();
    // This has to be stored before the steps below, since MainFormAdaptStyle takes the style from
    // the options and not from a parameter.
    o.AppStyle = styleIndex; // the options follow the styler
    const bool dark = isDarkStyle(styleIndex);
    // 1. and 2. The window's look.
    const platform::AppLook look = appLookOfStyle(styleIndex);
    // Read only after appLookOfStyle has run, because that call may have replaced AppColor. Read
    // earlier, the selector and the application button would show the previous colour.
    const QColor appColor = platform::toQColor(TColor(o.AppColor));
    // The look is applied before the views and the window's own texts adapt, since colours such as
    // the default of AppStyleDefaultColor come from the application's palette.
    platform::applyAppLook(look);
    aocsAppColor->setColor(appColor);
    aocsAppColor->setEnabled(offersAppColor(styleIndex));
    // 3. The current views restyle themselves; the spectra chart takes the style's colours.
    if (TFrameSpectra* view = CurrentSpectraFrame) {
        view->AdaptStyle();
        SetSpectraChartColors(*view->SpectraChart, styleIndex);
    }
    if (TFrameAutomation* automation = CurrentAutomationFrame)
        automation->AdaptStyle();
    // 4. The main window's own texts and the application menu.
    MainFormAdaptStyle();
    // Dark styles get a fixed grey here, because their look carries no accent chosen by the user.
    FileMenuFrame->setAccentColor(dark ? QColor(0x3A, 0x3A, 0x3A) : look.accent);
    FileMenuFrame->AdaptStyle();
    // 5. The application-menu button: a picture for the older styles, else "File"; the
    // 2019 styles paint it in the application colour.
    platform::ApplicationButton* button = AdvToolBarPager1->applicationButton();
    const bool picture = styleIndex <= 4 || styleIndex == 18 || styleIndex == 19;
    button->setIcon(picture ? platform::applicationIcon() : QIcon());
    // Styles 12 to 14 are tested before dark. They lie within the range that offers an accent, so
    // for a light one look.accent is the same colour anyway; the separate case matters only if the
    // style counts as dark.
    button->setColor(styleIndex >= 12 && styleIndex <= 14 ? appColor
                                                          : (dark ? QColor(0x44, 0x44, 0x44) : look.accent));
    // 7. Upper-case captions for the 2013 styles.
    const bool upper = styleIndex == 7 || styleIndex == 8;
    // Picture and caption exclude each other: style 3 shows the icon with no text, style 7 shows
    // "FILE", and style 12 shows "File".
    button->setText(picture ? QString() : (upper ? "FILE" : "File"));
    // The captions are always written anew from RibbonTabs, not from the text on the tab. That
    // brings the mixed case back: "Process" becomes "PROCESS" under style 8 and "Process" again
    // under style 9.
    for (const auto& [name, caption] : RibbonTabs) {
        const QString text = QString::fromLatin1(caption);
        if (platform::RibbonPage* page = ribbonPage(name))
            AdvToolBarPager1->setPageCaption(page, upper ? text.toUpper() : text);
    }
    // Brings the selector into line when the style was set by other code and not chosen in the
    // box.
    if (aocb_AppStyle->currentIndex() != styleIndex)
        aocb_AppStyle->setCurrentIndex(styleIndex);
    // 8. The pager repaints.
    AdvOfficePager1->update();
}

void TMainWin::MainFormAdaptStyle()
{
    // Texts the style sheet does not reach: the labels of the tool bars under the ribbon.
    const QColor text = isDarkStyle(options().AppStyle) ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    // The bars are tested for null, so a bar that has not been built is passed over.
    for (QWidget* bar : {aosbPeakLabels, SpectroscopeBar, aosbFlipping}) {
        if (!bar)
            continue;
        for (QLabel* l : bar->findChildren<QLabel*>()) {
            // This label holds the spectroscope picture, not a caption, so its palette stays as it
            // is.
            if (l == SpectroscopeImage)
                continue;
            // The label's own palette is copied and one role replaced, which keeps its other
            // colours.
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, text);
            l->setPalette(p);
        }
    }
}

QColor TMainWin::AppStyleDefaultColor() const
{
    // The listed styles have fixed grid colours. The others follow the application's palette, so
    // their answer is right only once applyAppLook has run for the stored style.
    switch (options().AppStyle) {
    case 7: case 8: case 11: case 19: return Qt::white;
    case 10: return QColor(0xB2, 0xB2, 0xB2);
    case 9: return QColor(0x36, 0x36, 0x36);
    case 13: return QColor(0xBE, 0xBB, 0xB8);
    case 12: return QColor(0x44, 0x44, 0x44);
    default: return QApplication::palette().color(QPalette::Base); // the window colour of the look
    }
}

void TMainWin::aocsAppColorSelect(const QColor& colour)
{
    // The option holds the colour as a TColor number, not as a QColor. It must be stored before
    // ChangeAppStyle, which takes the accent from the options and is run again with the style
    // unchanged.
    options().AppColor = static_cast<int>(platform::fromQColor(colour));
    ChangeAppStyle(options().AppStyle);
}

// ---- canvas and lines ------------------------------------------------------------------------

void TMainWin::aocsBackgroundClick()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    // A page of another kind, or a chart without curves, leaves the canvas as it is; the colour
    // stays chosen in the selector but is not applied.
    if (CurrentFrameType != ViewKind::Spectra || !view || view->SpectraChart->seriesCount() == 0)
        return;
    // The background is set before the colour table is applied and the spectra are plotted again,
    // so both steps work with the new colour.
    view->SpectraChart->backgroundColor = aocsBackgroundColor->color();
    // The table's colours reach the stacked axes as well.
    ApplyChartColourTable(*view->SpectraChart);
    view->ReCalcPlotSpectra();
}

void TMainWin::applyCanvasColourToNewView(TFrameSpectra& view)
{
    const TColor colour = TColor(options().PlotLayout.ChartColor);
    // White means that the layout asks for no special canvas, so the new view keeps the colours it
    // was created with.
    if (colour == 0xFFFFFF)
        return;
    view.SpectraChart->backgroundColor = platform::toQColor(colour);
    ApplyChartColourTable(*view.SpectraChart);
}

void TMainWin::aocsLineColorSelect(const QColor& colour)
{
    Spek_Type* spek = nullptr;
    platform::chart::LineSeries* curve = nullptr;
    if (!selectedSpectrum(CurrentSpectraFrame, spek, curve))
        return;
    // The colour goes to the spectrum first and then to its curve. A spectrum without a curve,
    // such as one outside the flip window, still keeps the choice.
    spek->Farbe = platform::fromQColor(colour);
    if (curve) {
        curve->color = colour;
        CurrentSpectraFrame->SpectraChart->changed();
    }
}

void TMainWin::aosSpectrumLinewidthChange()
{
    Spek_Type* spek = nullptr;
    platform::chart::LineSeries* curve = nullptr;
    const int index = aosSpectrumLinewidth->currentIndex();
    // The index is tested first; -1 would otherwise store a width of 0.
    if (index < 0 || !selectedSpectrum(CurrentSpectraFrame, spek, curve))
        return;
    spek->Liniendicke = index + 1;
    if (curve) {
        // The spectrum keeps only its own width, and the view's global width is added for drawing.
        // With item "3" and a GlobalLineWidth of 1, Liniendicke is 3 and the pen is 4 wide.
        // Storing the sum would add the global width again at the next change.
        curve->penWidth = spek->Liniendicke + CurrentSpectraFrame->GlobalLineWidth;
        CurrentSpectraFrame->SpectraChart->changed();
    }
}

void TMainWin::aosSpectrumLineTypeChange()
{
    Spek_Type* spek = nullptr;
    platform::chart::LineSeries* curve = nullptr;
    const int index = aosSpectrumLineType->currentIndex();
    // The upper limit protects the three-entry table below: an item added to the box without an
    // entry there is ignored, not read past the end.
    if (index < 0 || index > 2 || !selectedSpectrum(CurrentSpectraFrame, spek, curve))
        return;
    static constexpr PenStyle Styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot};
    // The spectrum stores the program's PenStyle as a byte, while the curve needs Qt's pen style.
    // The table, the choice below and the box's items must therefore keep the same order: solid,
    // dash, dot.
    spek->LinienArt = static_cast<std::uint8_t>(Styles[index]);
    if (curve) {
        curve->penStyle = index == 0 ? Qt::SolidLine : (index == 1 ? Qt::DashLine : Qt::DotLine);
        // A dashed or dotted line shows its pattern only when every point is drawn.
        curve->drawAllPoints = index != 0;
        CurrentSpectraFrame->SpectraChart->changed();
    }
}

// ---- fonts -----------------------------------------------------------------------------------

void TMainWin::AxesFontChange()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    const QString family = aofsAxesFont->currentText().trimmed();
    // An empty box leaves the fonts unchanged. A name that is not installed is accepted, and Qt
    // then draws with a substitute font.
    if (!view || family.isEmpty())
        return;
    platform::chart::Chart& c = *view->SpectraChart;
    // Title and tick labels of the bottom and left axes change together, so the two axes share one
    // family.
    for (platform::chart::ChartAxis* a : {&c.bottomAxis(), &c.leftAxis()}) {
        a->titleFont.setFamily(family);
        a->labelFont.setFamily(family);
    }
    c.changed();
}

void TMainWin::aofssAxesFontsizeChange()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view)
        return;
    // The text is read only when there is a view, so a bad entry brings up no message while there
    // is nothing to change.
    const std::optional<int> size = fontSizeText(*aofssAxesFontsize);
    if (!size)
        return;
    platform::chart::Chart& c = *view->SpectraChart;
    for (platform::chart::ChartAxis* a : {&c.bottomAxis(), &c.leftAxis()}) {
        a->titleFont.setPointSize(*size);
        a->labelFont.setPointSize(*size);
    }
    // Labels are placed by the font's size.
    if (view->PeakLabels_an)
        view->ReCalcPlotSpectra();
    c.changed();
}

void TMainWin::aofsLegendFontChange()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    const QString family = aofsLegendFont->currentText().trimmed();
    if (!view || family.isEmpty())
        return;
    // Fonts are plain members of the chart's parts, so setting one does not tell the chart;
    // changed() has to follow.
    view->SpectraChart->legend().font.setFamily(family);
    view->SpectraChart->changed();
}

void TMainWin::aofssLegendFontsizeChange()
{
    TFrameSpectra* view = CurrentSpectraFrame;
    if (!view)
        return;
    const std::optional<int> size = fontSizeText(*aofssLegendFontsize);
    if (!size)
        return;
    // Only the legend's font is touched, so the spectra are not plotted again as they may be for
    // the axis size.
    view->SpectraChart->legend().font.setPointSize(*size);
    view->SpectraChart->changed();
}

// ---- the old style menu ----------------------------------------------------------------------

namespace {
// The menus of the editions' own commands and the edition that offers each.
constexpr std::pair<const char*, int> EditionMenus[] = {
    {"Velquor", edition::Kwp}, {"Marev", edition::Marev}, {"Brimwell", edition::Brimwell}};
} // namespace

// The panel is built at the first call and kept. Its menus are filled anew at each call, so they
// follow the commands' visibility at that moment; a later change shows only after the old style
// menu is opened again.
void TMainWin::AdvGlowButton12Click()
{
    // Column menus of every offered command, by catalogue category in ribbon order.
    if (!OldStyleMenuPanel) {
        OldStyleMenuPanel = new QWidget(centralWidget());
        OldStyleMenuPanel->setObjectName("AdvDockPanel1");
        auto* row = new QHBoxLayout(OldStyleMenuPanel);
        row->setContentsMargins(2, 0, 2, 0);
        auto* bar = new QMenuBar(OldStyleMenuPanel);
        bar->setObjectName("OldStyleMenuBar");
        // A native menu bar, as on macOS, would leave the panel for the top of the screen.
        bar->setNativeMenuBar(false);
        row->addWidget(bar, 1);
        auto* back = new QToolButton(OldStyleMenuPanel);
        back->setObjectName("AdvToolBarButton8");
        back->setText("Switch back modern style");
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [this] { AdvToolBarButton8Click(); });
        row->addWidget(back);
        // The cast is unchecked: the central widget's layout must be a QVBoxLayout. Position 0
        // puts the panel above everything else in it.
        static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, OldStyleMenuPanel);
    }
    auto* bar = OldStyleMenuPanel->findChild<QMenuBar*>("OldStyleMenuBar");
    bar->clear();
    std::map<QString, QMenu*> menus;
    // This list sets the order on the bar; the map sorts by name and serves only for lookup. The
    // texts must equal the catalogue's categories to the letter, blank included, or the commands
    // land in an extra menu at the end.
    const QStringList order = {"File", "Plot", "Spectra", "Process", "Transform", "Analyze", "Fluorescence/ EEM",
                               "Automate", "Identify", "Acquire"};
    for (const QString& category : order)
        menus[category] = bar->addMenu(category);
    // Without the command module all menus stay empty, and the loop at the end hides them.
    if (TActionDataModule1* module = ActionDataModule1()) {
        for (QAction* a : module->actions()) {
            const CatalogueLine* line = catalogueLine(a->objectName());
            if (!line)
                continue;
            QString category = QString::fromUtf8(line->category);
            if (category.startsWith('_')) {
                category = category.mid(1); // an edition's own commands, in that edition only
                const auto own = std::find_if(std::begin(EditionMenus), std::end(EditionMenus),
                                              [&category](const auto& e) { return category == e.first; });
                // Only a category found in the table is bound to an edition. A name the table
                // lacks passes this test and gets its menu in every edition.
                if (own != std::end(EditionMenus) && own->second != coreSettings().EditionVariant)
                    continue;
            }
            // The reference points into the map, where a new category starts as null. The menu
            // created below is thereby stored, found again by the next command of that category,
            // and seen by the loop that sets visibility.
            QMenu*& menu = menus[category];
            if (!menu)
                menu = bar->addMenu(category);
            // The menu shows the module's own action and does not own it, so its text, enabled
            // state and handler are shared with every other place that uses it.
            menu->addAction(a);
        }
    }
    // Menus without a command the program offers are left out: a menu whose commands the
    // edition hides all, and the Fluorescence/EEM menu where the edition hides that tab.
    const bool eem = AdvToolBarPager1->isPageVisible(ribbonPage("atpFluorescence"));
    for (auto& [category, menu] : menus) {
        const QList<QAction*> actions = menu->actions();
        const bool offered = std::any_of(actions.begin(), actions.end(), [](QAction* a) { return a->isVisible(); });
        // Hiding menuAction removes the title from the bar. An empty menu counts as not offered;
        // one visible command among several hidden ones is enough to keep it.
        menu->menuAction()->setVisible(offered && (eem || category != "Fluorescence/ EEM"));
    }
    AdvToolBarPager1->hide();
    OldStyleMenuPanel->show();
}

void TMainWin::AdvToolBarButton8Click()
{
    // The panel is hidden, not deleted, so the next switch reuses it. Before its first use there
    // is none, and only the ribbon is shown.
    if (OldStyleMenuPanel)
        OldStyleMenuPanel->hide();
    AdvToolBarPager1->show();
}

} // namespace ardeno
