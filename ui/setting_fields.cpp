/*
 * Builds the input widget for a setting from its row, then carries the value between widget and
 * record as text, through the row's get and set. Writing and reading tell the widget's type by
 * casting, not by the row's kind, so a new widget type needs a branch in both as well as in the
 * maker. A combo box's item index doubles as the index into the row's choices, so the items must
 * keep that order.
 */
#include "ui/setting_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <cmath>

#include "core/settings_text.h"
#include "ui/ui_language.h"

// Chinese falls back to English when its text is empty, so a row may leave zh empty but not null.
QString settingText(const SettingText& text) {
    return QString::fromUtf8(uiSpeaksEnglish() || !*text.zh ? text.en : text.zh);
}

QString settingTip(const SettingRow& row) {
    QString tip = settingText(row.help);
    if (row.range && row.kind == SettingKind::Number)
        tip += QString::fromUtf8(uiSpeaksEnglish() ? "; " : "; 范围 ") +
               QString::fromStdString(rangeText(*row.range));
    return tip;
}

QWidget* makeSettingField(const SettingRow& row, QWidget* parent) {
    QWidget* field = nullptr;
    switch (row.kind) {
        case SettingKind::Number:
            // Only a step of exactly 1 gives the whole-number box. A number without a range gets
            // the double box with Qt's default limits, 0 to 99.99.
            if (row.range && row.range->step == 1) {
                auto* box = new QSpinBox(parent);
                box->setRange(static_cast<int>(row.range->min), static_cast<int>(row.range->max));
                field = box;
            } else {
                auto* box = new QDoubleSpinBox(parent);
                if (row.range) box->setRange(row.range->min, row.range->max);
                // Fine steps for a factor, coarse ones for a span of levels.
                const bool wide = row.range && row.range->max - row.range->min >= 100;
                // A range of 0 to 255 shows no decimals and steps by 5; one of 0 to 2 shows two
                // decimals and steps by 0.05.
                box->setDecimals(wide ? 0 : 2);
                box->setSingleStep(wide ? 5 : 0.05);
                field = box;
            }
            break;
        case SettingKind::Flag:
            field = new QCheckBox(settingText(row.label), parent);
            break;
        case SettingKind::Enum: {
            auto* box = new QComboBox(parent);
            for (const SettingChoice& choice : row.choices)
                box->addItem(*choice.label.en ? settingText(choice.label)
                                              : QString::fromUtf8(choice.name));
            field = box;
            break;
        }
        case SettingKind::Text:
        case SettingKind::Path:
            // These kinds have no widget here. The caller gets null, which writeSettingField and
            // readSettingField pass over without effect.
            return nullptr;
    }
    field->setObjectName(QString::fromUtf8(row.key));
    if (*row.label.en) field->setAccessibleName(settingText(row.label));
    const QString tip = settingTip(row);
    field->setToolTip(tip);
    field->setAccessibleDescription(tip);
    return field;
}

void writeSettingField(const SettingRow& row, QWidget* field, const WindowSettings& s) {
    const std::string text = row.get(s);
    if (auto* box = qobject_cast<QSpinBox*>(field)) {
        box->setValue(static_cast<int>(std::lround(leadingNumber(text))));
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(field)) {
        box->setValue(leadingNumber(text));
    } else if (auto* box = qobject_cast<QCheckBox*>(field)) {
        box->setChecked(text == "1");
    } else if (auto* box = qobject_cast<QComboBox*>(field)) {
        // A value that matches no choice leaves -1, nothing selected. readSettingField then
        // returns early, so the record keeps that value unless the user picks another.
        int index = -1;
        for (size_t i = 0; i < row.choices.size(); ++i)
            if (text == row.choices[i].name) index = static_cast<int>(i);
        box->setCurrentIndex(index);
    }
}

void readSettingField(const SettingRow& row, const QWidget* field, WindowSettings& s) {
    std::string text;
    if (const auto* box = qobject_cast<const QSpinBox*>(field)) {
        text = std::to_string(box->value());
    } else if (const auto* box = qobject_cast<const QDoubleSpinBox*>(field)) {
        text = shortestText(box->value());
    } else if (const auto* box = qobject_cast<const QCheckBox*>(field)) {
        text = box->isChecked() ? "1" : "0";
    } else if (const auto* box = qobject_cast<const QComboBox*>(field)) {
        const int index = box->currentIndex();
        if (index < 0 || static_cast<size_t>(index) >= row.choices.size()) return;
        text = row.choices[static_cast<size_t>(index)].name;
    } else {
        return;
    }
    row.set(s, text);
}
