/*
 * Builds a small fixed-size dialog entirely in its constructor, with positions given in dialog
 * units through px. The controls are children of the dialog, so Qt deletes them with it. Clicking
 * the button accepts the dialog, which closes it.
 */
#include "ui/about_dlg.h"

#include "ui/dialog_units.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/ui_texts.h"

namespace {
// Laid out in dialog units like the main window.
}  // namespace

CAboutDlg::CAboutDlg(const QString& versionText, QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint drops the default title bar hints, so the title, system menu and close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(uiText(kAboutCaption));
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(px(171), px(83));

    const QIcon icon(QStringLiteral(":/glyphex/glyphex.png"));
    setWindowIcon(icon);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setGeometry(px(14), px(14), px(20), px(20));
    // The pixmap is requested at the label's size, so the geometry must be set first.
    iconLabel->setPixmap(icon.pixmap(iconLabel->size()));

    auto* versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setTextFormat(Qt::PlainText);  // shown without mnemonic processing
    versionLabel->setGeometry(px(43), px(8), px(114), px(8) + 4);
    versionLabel->setText(QStringLiteral("Glyphex %1").arg(versionText));

    auto* ok = new QPushButton(uiText(kOkText), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(px(114), px(62), px(50), px(14));
    ok->setDefault(true);
    ok->setToolTip(uiText(QT_TRANSLATE_NOOP("Glyphex", "关闭这个窗口")));
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
