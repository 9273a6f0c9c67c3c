#pragma once
// A window field made from a setting's row and bound to it by its key (the
// widget's object name): the row gives its kind of widget, its range, its
// label and tooltip in the window's language, and moves the value between
// the widget and the settings record. A dialog lists the rows it shows;
// adding a row to one is all a new setting needs of the window.
#include <QString>

#include "core/settings_schema.h"

class QWidget;

// The row's text in the language the window speaks.
QString settingText(const SettingText& text);
// The tooltip: what the setting is, and its range where it has one.
QString settingTip(const SettingRow& row);

// A spin box for a number (whole or not), a check box for a flag, a combo box
// for an enumeration; named by the row's key, with its range, accessible
// name and tooltip.
QWidget* makeSettingField(const SettingRow& row, QWidget* parent);
// The record's value into the field, and back; a value the row refuses
// leaves the record as it was.
void writeSettingField(const SettingRow& row, QWidget* field, const WindowSettings& s);
void readSettingField(const SettingRow& row, const QWidget* field, WindowSettings& s);
