#pragma once
// The rules dialog: four radio groups that choose the modulo rule (scan mode,
// scan direction, bit order, and the pixel order, which is shown but cannot be
// changed). It works on a copy of the main window's OutputParams; the window
// takes the copy back when the dialog closes with OK.
#include <QDialog>
#include <array>
#include <map>

#include "types/output_params.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

// The dialog's controls by their dialog ids.
enum class RulesItem : int {
    OkButton = 1,
    CancelButton = 2,
    LsbFirstRadio = 1083,
    MsbFirstRadio = 1084,
    MhbhRadio = 1085,
    MvbvRadio = 1086,
    MhbvRadio = 1087,
    MvbhRadio = 1088,
    LurdRadio = 1089,
    LdruRadio = 1090,
    RuldRadio = 1091,
    RdluRadio = 1092,
    ForwardPixelsRadio = 1093,
    ReversePixelsRadio = 1094,
};

class CRulesDlg : public QDialog {
    Q_OBJECT
public:
    // params is the owner's block; the dialog shows its rule.
    explicit CRulesDlg(const OutputParams& params, QWidget* parent = nullptr);

    // The dialog's copy, with the rule as the radios last read.
    const OutputParams& params() const { return params_; }

    // The four groups into the rule fields: each reads as the place of its
    // checked radio within the group, -1 when none is checked.
    void readControls();
    // The rule fields into the groups: the radio at the field's place is
    // checked and the others cleared, so a value out of the group's range
    // leaves the group with none checked.
    void writeControls();

    QRadioButton* radio(RulesItem id) const;
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

public slots:
    // OK reads the radios once more before the dialog closes.
    void accept() override;

private:
    // Scan mode, scan direction, bit order, pixel order: the exchange's order.
    enum Group { ScanModeGroup, DirectionGroup, BitOrderGroup, PixelOrderGroup, GroupCount };

    int32_t field(Group group) const;
    void setField(Group group, int32_t value);

    OutputParams params_;
    std::array<QButtonGroup*, GroupCount> groups_{};
    std::map<RulesItem, QRadioButton*> radios_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
