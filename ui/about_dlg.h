#pragma once
// The About box: the application icon, "Glyphex" with the version, and "确定".
#include <QDialog>
#include <QString>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const QString& versionText, QWidget* parent = nullptr);
};
