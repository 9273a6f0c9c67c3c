/*
 * Builds a form for picking the binarising algorithm and the looks settings, and works on the
 * dialog's own copy, settings_. The constructor makes the algorithm box and a field for each row
 * of looksRows(), fills them through writeControls(), and then connects their change signals, so
 * that a user's change runs readControls() and emits looksChanged(). enableFields() greys what has
 * no effect under the current algorithm and fit. OK reads the controls once more before the dialog
 * closes.
 */
#include "ui/looks_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "core/algorithms.h"
#include "core/settings_schema.h"
#include "types/output_fit.h"
#include "ui/setting_fields.h"
#include "ui/ui_texts.h"

namespace {

// The algorithms' whole names, in the table (imaging/binarise.cpp), have
// their own context: the window's radios have room for short names only.
constexpr char kAlgorithmContext[] = "GlyphexLooks";

// The tip serves twice, as tool tip and as accessible description. A null name leaves the
// accessible name unset, so a button goes on being announced by its own text.
void describe(QWidget* w, const char* name, const char* tip) {
    if (name) w->setAccessibleName(uiText(name));
    w->setToolTip(uiText(tip));
    w->setAccessibleDescription(uiText(tip));
}

// Items are added in table order, so an item's index is its algorithm's BinariseAlgorithm value.
// readControls(), writeControls() and enableFields() cast between the two and depend on that
// order; sorting or filtering the box would break them.
QComboBox* algorithmChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("algorithmBox"));
    for (int i = 0; i < algorithmCount(); ++i)
        box->addItem(QCoreApplication::translate(
            kAlgorithmContext, algorithmOf(static_cast<BinariseAlgorithm>(i)).label));
    return box;
}

}  // namespace

std::vector<const SettingRow*> looksRows() { return settingRowsAt(SettingPlace::Looks); }

CLooksDlg::CLooksDlg(const WindowSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(uiText(kLooksCaption));
    setWindowIcon(QIcon(QStringLiteral(":/glyphex/glyphex.png")));

    auto* form = new QFormLayout(this);
    algorithmBox_ = algorithmChoice(this);
    form->addRow(uiText(QT_TRANSLATE_NOOP("Glyphex", "算法:")), algorithmBox_);
    describe(algorithmBox_, QT_TRANSLATE_NOOP("Glyphex", "二值化算法"),
             QT_TRANSLATE_NOOP("Glyphex", "把灰度画面变成黑白的算法"));
    for (const SettingRow* row : looksRows()) {
        QWidget* field = makeSettingField(*row, this);
        // A row for which no widget is made is left out of fields_ as well, so the loops that
        // read, write and connect the fields need no null check.
        if (!field) continue;
        fields_.emplace_back(row, field);
        // A check box carries its own label.
        if (row->kind == SettingKind::Flag)
            form->addRow(QString(), field);
        else
            form->addRow(settingText(row->label) + QStringLiteral(":"), field);
    }
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(uiText(kOkText), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(uiText(kCancelText), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    form->addRow(buttons);
    describe(ok_, nullptr, QT_TRANSLATE_NOOP("Glyphex", "采用这些设置"));
    describe(cancel, nullptr, QT_TRANSLATE_NOOP("Glyphex", "设置保持不变"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CLooksDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLooksDlg::reject);
    connect(algorithmBox_, &QComboBox::currentIndexChanged, this, [this] { enableFields(); });
    // The fit decides whether the bar colour counts, so a change of it must refresh the greying
    // too.
    if (auto* fit = field<QComboBox>("fit"))
        connect(fit, &QComboBox::currentIndexChanged, this, [this] { enableFields(); });

    writeControls();
    // Connected once the fields hold the window's looks, so only the user's changes tell.
    const auto changed = [this] {
        readControls();
        emit looksChanged();
    };
    // Qt calls slots in the order of connection. The enableFields() connections above came first,
    // so the greying is up to date when looksChanged() goes out.
    connect(algorithmBox_, &QComboBox::currentIndexChanged, this, changed);
    for (const auto& [row, widget] : fields_) {
        if (auto* box = qobject_cast<QSpinBox*>(widget))
            connect(box, &QSpinBox::valueChanged, this, changed);
        else if (auto* box = qobject_cast<QDoubleSpinBox*>(widget))
            connect(box, &QDoubleSpinBox::valueChanged, this, changed);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            connect(box, &QCheckBox::toggled, this, changed);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            connect(box, &QComboBox::currentIndexChanged, this, changed);
    }
}

// The fields that do nothing with the choices as they stand are greyed.
void CLooksDlg::enableFields() {
    // Only the classic diffusions hold a colour.
    const int index = algorithmBox_->currentIndex();
    // The lookup gives null when no row made such a field, and the step is then skipped. With no
    // algorithm chosen the index is -1, which must not reach algorithmOf(), so the field is
    // greyed.
    if (auto* hold = field<QWidget>("hold"))
        hold->setEnabled(index >= 0 && algorithmOf(static_cast<BinariseAlgorithm>(index)).holds);
    // Bars only where the picture is fitted.
    auto* fit = field<QComboBox>("fit");
    if (auto* bar = field<QWidget>("bar-color"))
        bar->setEnabled(fit && fit->currentIndex() == static_cast<int>(OutputFit::Fit));
}

void CLooksDlg::readControls() {
    // No choice (an algorithm outside the table) keeps the window's.
    if (algorithmBox_->currentIndex() >= 0)
        settings_.algorithm = static_cast<BinariseAlgorithm>(algorithmBox_->currentIndex());
    for (const auto& [row, widget] : fields_) readSettingField(*row, widget, settings_);
}

void CLooksDlg::writeControls() {
    const int index = static_cast<int>(settings_.algorithm);
    // An index of -1 clears the box. With 12 algorithms in the table, 11 selects the last item and
    // 12 gives -1.
    algorithmBox_->setCurrentIndex(index >= 0 && index < algorithmCount() ? index : -1);
    for (const auto& [row, widget] : fields_) writeSettingField(*row, widget, settings_);
    // Called directly because a combo box set to the index it already has emits no
    // currentIndexChanged.
    enableFields();
}

void CLooksDlg::accept() {
    readControls();
    QDialog::accept();
}
