#pragma once
// A status bar of numbered text panels: commands write their texts into panels by index
// (panel 0 the spectra count, 1 progress, 3 timing, 4 memory use on the main window).

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace ardeno::platform {

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit PanelStatusBar(const QString& name, QWidget* parent = nullptr);

    // Appends a panel; width 0 lets it take the remaining room.
    int addPanel(int width, const QString& text = {});
    int panelCount() const { return int(panels_.size()); }
    // Texts of panels that do not exist are ignored on writing and empty on reading.
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    QLabel* panel(int index) const;

    // A panel shown as a progress bar (range 0..progressMaximum()) instead of its text;
    // the bar shows the panel's text over it.
    void setPanelProgressStyle(int index, bool progress);
    bool isPanelProgressStyle(int index) const;
    void setPanelProgress(int index, int position);
    int panelProgress(int index) const;
    static constexpr int progressMaximum() { return 100; }

private:
    QList<QLabel*> panels_;
    QList<QProgressBar*> bars_;
};

} // namespace ardeno::platform
