#pragma once
// The two axis dialogs of a spectra view, opened by double clicks on the chart: the custom
// titles of the bottom and left axes, and fixed bounds of one axis (for this view or for
// every view).

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ardeno {

class TFrameSpectra;

namespace axistext {
inline constexpr const char* TitlesCaption = "set custom axis titles";
inline constexpr const char* BoundariesCaption = "set custom axis boundaries";
inline constexpr const char* Unset = "--";
} // namespace axistext

class TCustomAxisTitlesDia : public QDialog {
    Q_OBJECT
public:
    explicit TCustomAxisTitlesDia(TFrameSpectra& view, QWidget* parent = nullptr);

    // Stores the edited titles into the view (an empty or "--" edit is ignored).
    void Apply();

    QLineEdit* aeYTitle = nullptr;
    QLineEdit* aeXTitle = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void done(int result) override;

private:
    QPointer<TFrameSpectra> view_;
};

class TCustomAxisBoundariesDia : public QDialog {
    Q_OBJECT
public:
    // Achse: 0 the x axis, 1 the y axis.
    TCustomAxisBoundariesDia(TFrameSpectra& view, int Achse, QWidget* parent = nullptr);

    // Stores the two bounds, ascending, into the view and the options.
    void Apply();

    const int Achse;
    QGroupBox* agbRange = nullptr;
    QDoubleSpinBox* aeFrom = nullptr;
    QDoubleSpinBox* aeTo = nullptr;
    QCheckBox* aocbAllViews = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    QPointer<TFrameSpectra> view_;
};

} // namespace ardeno
