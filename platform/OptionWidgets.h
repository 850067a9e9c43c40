#pragma once
// A captioned section of an option page that folds its contents away.

#include <QGroupBox>

class QToolButton;
class QVBoxLayout;

namespace ardeno::platform {

// A section of an option page: a header button with the caption that shows or folds the
// section's contents.
class OptionSection : public QWidget {
    Q_OBJECT
public:
    OptionSection(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QToolButton* header() const { return header_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    QToolButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};

} // namespace ardeno::platform
