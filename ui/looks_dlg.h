#pragma once
// The looks dialog, from the window's context menu: every algorithm of the
// table (the four with radios and those without) and the settings whose rows
// place them among the looks (the held band, the tone, the output fit), each
// a field made from its row. It works on a copy of the window's settings;
// the window takes the looks back when it closes with OK.
#include <QDialog>
#include <vector>

#include "core/window_settings.h"

class QComboBox;
class QPushButton;
struct SettingRow;

class CLooksDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLooksDlg(const WindowSettings& settings, QWidget* parent = nullptr);

    BinariseAlgorithm algorithm() const { return settings_.algorithm; }
    // The dialog's copy, with the looks as the controls last read.
    const WindowSettings& settings() const { return settings_; }

    // The controls into the copy; the reverse of writeControls.
    void readControls();
    void writeControls();

    QComboBox* algorithmBox() const { return algorithmBox_; }
    // The field of a setting by its key, as the kind of widget its row makes.
    template <class Widget>
    Widget* field(const char* key) const {
        return findChild<Widget*>(QString::fromLatin1(key));
    }
    QPushButton* okButton() const { return ok_; }

signals:
    // A field or the algorithm changed: the window previews the looks as the
    // controls now read (settings()).
    void looksChanged();

public slots:
    void accept() override;

private:
    void enableFields();

    WindowSettings settings_;
    QComboBox* algorithmBox_ = nullptr;
    std::vector<std::pair<const SettingRow*, QWidget*>> fields_;
    QPushButton* ok_ = nullptr;
};

// The rows the looks dialog shows, in its order.
std::vector<const SettingRow*> looksRows();
