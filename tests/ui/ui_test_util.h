#pragma once
// Helpers the window tests share: finding controls by name, catching message
// boxes, drawing a small clip, and waiting for a run to end.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "ui/main_window.h"

namespace uitest {

template <class T = QWidget>
T* child(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control named %s", name);
    return w;
}

inline QLineEdit* edit(QWidget& dlg, const char* name) { return child<QLineEdit>(dlg, name); }
inline QAbstractButton* button(QWidget& dlg, const char* name) {
    return child<QAbstractButton>(dlg, name);
}

// Message boxes as the window would have shown them, without blocking.
struct MessageLog {
    std::vector<std::pair<QString, QMessageBox::Icon>> shown;
    void attach(MainWindow& dlg) {
        dlg.showMessage = [this](const QString& text, QMessageBox::Icon icon) {
            shown.emplace_back(text, icon);
        };
    }
};

// An MJPG AVI of count frames: frame i is dark with a light bar whose place and
// width follow i, so every frame packs to different bytes.
bool writeClip(const std::string& path, int count, double fps, int width = 160, int height = 120);

// Settings that make a run quick: the same run, shorter fixed pauses.
void useQuickRuns(MainWindow& dlg);
// Quick runs that hold at their first round boundary, as a press of
// "暂停/步进" would, so a test sees a run that is surely still going
// however fast the machine is.
void useHeldRuns(MainWindow& dlg);

// Chooses the source (and, when given, the output) through the window's own
// handlers, with the file choosers answered by these paths.
void chooseFiles(MainWindow& dlg, const QString& source, const QString& output = {});

// Sets a field's text as typing would, with its change handling.
void typeInto(QLineEdit* edit, const QString& text);

// Sets a field's text without its change handling, so that the next
// readControls meets it as it stands.
inline void setQuietly(QLineEdit* edit, const QString& text) {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

}  // namespace uitest
