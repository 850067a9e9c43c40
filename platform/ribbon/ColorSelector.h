#pragma once
// A colour selector: a button that shows the selected colour as a swatch and opens a
// menu of standard colours with "More Colors..." for any other. Choosing a colour selects
// it and reports it; setting it from outside (the ribbon states) does not report.

#include <QColor>
#include <QToolButton>

class QMenu;

namespace ardeno::platform {

class ColorSelector : public QToolButton {
    Q_OBJECT
public:
    explicit ColorSelector(const QString& name, const QString& caption = {}, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    // Shows the colour without reporting it.
    void setColor(const QColor& color);
    // Selects the colour as a choice in the menu does: shows it and emits colorSelected.
    void selectColor(const QColor& color);

    // The standard colours of the menu, row by row.
    static const QList<QColor>& standardColors();

signals:
    void colorSelected(const QColor& color);

private:
    void updateSwatch();
    QColor color_ = Qt::white;
    QMenu* menu_ = nullptr;
};

} // namespace ardeno::platform
