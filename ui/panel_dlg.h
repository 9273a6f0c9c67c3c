#pragma once
// The panel settings: a preset that sets the rule, invert and size, whether
// frames carry the mark, and how C output names and lays out its array.
// Reached from the Panel menu and the window's context menu.
#include <QDialog>

#include "types/c_array_style.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct PanelPreset;

class CPanelDlg : public QDialog {
    Q_OBJECT
public:
    CPanelDlg(bool mark, const CArrayStyle& cArray = {}, QWidget* parent = nullptr);

    // The chosen preset, or nullptr for none.
    const PanelPreset* preset() const;
    bool mark() const;
    // The C array choices into style (name, layout, PROGMEM); the rest stays.
    void takeCArray(CArrayStyle& style) const;

    QComboBox* presetBox() const { return presetBox_; }
    QCheckBox* markBox() const { return markBox_; }
    QPushButton* okButton() const { return okButton_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QComboBox* layoutBox() const { return layoutBox_; }
    QCheckBox* progmemBox() const { return progmemBox_; }

private:
    QLineEdit* nameEdit_;
    QComboBox* layoutBox_;
    QCheckBox* progmemBox_;
    QLabel* nameProblem_;
    QComboBox* presetBox_;
    QCheckBox* markBox_;
    QPushButton* okButton_;
};
