#pragma once
// The panel settings: a preset that sets the rule, invert and size, and
// whether frames carry the mark. Reached from the window's context menu.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
struct PanelPreset;

class CPanelDlg : public QDialog {
    Q_OBJECT
public:
    CPanelDlg(bool mark, QWidget* parent = nullptr);

    // The chosen preset, or nullptr for none.
    const PanelPreset* preset() const;
    bool mark() const;

    QComboBox* presetBox() const { return presetBox_; }
    QCheckBox* markBox() const { return markBox_; }
    QPushButton* okButton() const { return okButton_; }

private:
    QComboBox* presetBox_;
    QCheckBox* markBox_;
    QPushButton* okButton_;
};
