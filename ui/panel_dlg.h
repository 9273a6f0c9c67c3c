#pragma once
// The panel settings: a preset that sets the rule, invert and size, whether
// frames carry the mark, how C output names and lays out its array, and the
// compressed stream with the player beside it, each of those a field made
// from its setting's row. Below them, the stream's size for these settings
// against what the player's board leaves it, measured by a dry run of the
// conversion on a worker thread while the user chooses. Reached from the
// Panel menu and the window's context menu.
#include <QDialog>
#include <atomic>
#include <list>
#include <memory>
#include <vector>

#include "core/window_settings.h"
#include "types/c_array_style.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WorkerThread;
struct PanelPreset;
struct SettingRow;
struct StreamMeasure;

class CPanelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPanelDlg(const WindowSettings& settings, QWidget* parent = nullptr);
    ~CPanelDlg() override;

    // The chosen preset, or nullptr for none.
    const PanelPreset* preset() const;
    bool mark() const;
    // The C array choices into style (name, layout, PROGMEM); the rest stays.
    void takeCArray(CArrayStyle& style) const;
    // The stream's and the player's fields into s; the rest stays.
    void takeStream(WindowSettings& s) const;
    // The settings the dialog's choices would make of the window's: what the
    // size line measures.
    WindowSettings chosenSettings() const;

    QComboBox* presetBox() const { return presetBox_; }
    QCheckBox* markBox() const { return markBox_; }
    QPushButton* okButton() const { return okButton_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QComboBox* layoutBox() const { return layoutBox_; }
    QCheckBox* progmemBox() const { return progmemBox_; }
    // The stream's size against the board's flash, "…" while it is measured.
    QLabel* sizeLabel() const { return sizeLabel_; }
    // The field of a setting by its key, as the kind of widget its row makes.
    template <class Widget>
    Widget* field(const char* key) const {
        return findChild<Widget*>(QString::fromLatin1(key));
    }
    // A measure is running (or its result is on its way).
    bool measuring() const { return measuring_; }

signals:
    // The size line shows a finished measure.
    void measured();

private:
    struct Measure;
    void measure();
    void showMeasure(int generation, const StreamMeasure& result);

    WindowSettings settings_;
    std::vector<std::pair<const SettingRow*, QWidget*>> streamFields_;
    QLineEdit* nameEdit_;
    QComboBox* layoutBox_;
    QCheckBox* progmemBox_;
    QLabel* nameProblem_;
    QComboBox* presetBox_;
    QCheckBox* markBox_;
    QPushButton* okButton_;
    QLabel* sizeLabel_ = nullptr;
    // Every measure still running: the latest, and those it cancelled, which
    // end soon and are joined when they have.
    std::list<std::unique_ptr<Measure>> measures_;
    int generation_ = 0;
    bool measuring_ = false;
};

// The rows the panel dialog shows as fields, in its order.
std::vector<const SettingRow*> panelRows();

// What the size line says of a measure in the window's language: "12,345 of
// 22,156 bytes (Uno, SSD1306 player)", more than the budget, no budget, or
// why it could not be measured; over is set when the stream is too large.
QString streamSizeText(const WindowSettings& s, const StreamMeasure& m, bool* over = nullptr);
