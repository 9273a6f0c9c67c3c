#pragma once
// The looks dialog, from the window's context menu: every algorithm of the
// table (the four with radios and those without), the held band, the tone and
// the output fit. It works on copies of the window's algorithm and
// OutputParams; the window takes them back when it closes with OK.
#include <QDialog>

#include "types/binarise_algorithm.h"
#include "types/output_params.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

class CLooksDlg : public QDialog {
    Q_OBJECT
public:
    CLooksDlg(BinariseAlgorithm algorithm, const OutputParams& params, QWidget* parent = nullptr);

    BinariseAlgorithm algorithm() const { return algorithm_; }
    // The dialog's copy, with the looks as the controls last read.
    const OutputParams& params() const { return params_; }

    // The controls into the copies; the reverse of writeControls.
    void readControls();
    void writeControls();

    QComboBox* algorithmBox() const { return algorithmBox_; }
    QSpinBox* holdBox() const { return hold_; }
    QDoubleSpinBox* brightnessBox() const { return brightness_; }
    QDoubleSpinBox* contrastBox() const { return contrast_; }
    QDoubleSpinBox* gammaBox() const { return gamma_; }
    QCheckBox* autoLevelsBox() const { return autoLevels_; }
    QComboBox* fitBox() const { return fit_; }
    QComboBox* barBox() const { return bar_; }
    QPushButton* okButton() const { return ok_; }

public slots:
    void accept() override;

private:
    void enableHold();

    BinariseAlgorithm algorithm_;
    OutputParams params_;
    QComboBox* algorithmBox_ = nullptr;
    QSpinBox* hold_ = nullptr;
    QDoubleSpinBox* brightness_ = nullptr;
    QDoubleSpinBox* contrast_ = nullptr;
    QDoubleSpinBox* gamma_ = nullptr;
    QCheckBox* autoLevels_ = nullptr;
    QComboBox* fit_ = nullptr;
    QComboBox* bar_ = nullptr;
    QPushButton* ok_ = nullptr;
};
