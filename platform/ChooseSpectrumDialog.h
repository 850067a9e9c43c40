#pragma once
// "Choose spectrum": the modal pick of one spectrum by its legend, for the file formats
// that hold a single spectrum. Escape and Cancel leave Selected at -1.

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace ardeno::platform {

class TAuswDia : public QDialog {
    Q_OBJECT
public:
    TAuswDia(const std::vector<std::string>& legends, int first, QWidget* parent = nullptr);

    QComboBox* SpekBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // The chosen entry's index once the dialog closed with OK, else -1.
    int Selected = -1;

    void done(int result) override;
};

} // namespace ardeno::platform
