#pragma once
// "Choose data option!": the modal choice of the column order of a text table, with the file
// it is asked for. OK gives the chosen order's index; Enter, Escape and the close box give -1.

#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ardeno::platform {

class TChooseDia : public QDialog {
    Q_OBJECT
public:
    TChooseDia(const QString& fileLabel, const std::vector<std::string>& orders, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QGroupBox* AdvOfficeRadioGroup1;
    QButtonGroup* radios;
    QPushButton* AdvMetroButton2;
    // The order chosen once the form closed with OK, else -1.
    int Selected = -1;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace ardeno::platform
