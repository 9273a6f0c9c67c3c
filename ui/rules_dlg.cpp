/*
 * Builds a fixed-size dialog from two static tables and keeps its radio buttons in step with a
 * private copy of the output parameters. A radio's position within its group is the number stored
 * in the matching field, so the table order is part of the data format. The constructor creates
 * the widgets first and then loads the fields into them; after that each click copies all the
 * groups back, and accepting does so once more. The private field accessors let both directions
 * share one loop over the groups.
 */
#include "ui/rules_dlg.h"

#include "ui/dialog_units.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>

#include "ui/ui_texts.h"

namespace {

// Laid out in dialog units like the main window.

struct RadioEntry {
    // The key under which the finished button is stored in the map; the stored parameter value
    // comes from the row order instead.
    RulesItem id;
    int group;  // CRulesDlg::Group
    // QT_TRANSLATE_NOOP only marks the literal for extraction. The translation happens when the
    // dialog is constructed, so a translator installed later does not change a dialog that is
    // already built.
    const char* text;
    int x, y, w, h;  // dialog units
    const char* name;
    const char* tip;
};

// In each group the radios stand in the order that gives their values, which
// is not the order of their ids: in the direction group 1091 is value 1.
constexpr RadioEntry kRadios[] = {
    {RulesItem::MhbhRadio, 0, QT_TRANSLATE_NOOP("Glyphex", "字节水平,   水平扫描"), 16, 20, 89, 10,
     "mhbhRadio", QT_TRANSLATE_NOOP("Glyphex", "一个字节是一行中相邻的 8 个像素; 逐行扫描")},
    {RulesItem::MvbvRadio, 0, QT_TRANSLATE_NOOP("Glyphex", "字节垂直,   垂直扫描"), 16, 35, 89, 10,
     "mvbvRadio", QT_TRANSLATE_NOOP("Glyphex", "一个字节是一列中相邻的 8 个像素; 逐列扫描")},
    {RulesItem::MhbvRadio, 0, QT_TRANSLATE_NOOP("Glyphex", "字节垂直,   水平扫描"), 16, 50, 89, 10,
     "mhbvRadio", QT_TRANSLATE_NOOP("Glyphex", "一个字节是一列中相邻的 8 个像素; 逐行扫描")},
    {RulesItem::MvbhRadio, 0, QT_TRANSLATE_NOOP("Glyphex", "字节水平,   垂直扫描"), 16, 65, 89, 10,
     "mvbhRadio", QT_TRANSLATE_NOOP("Glyphex", "一个字节是一行中相邻的 8 个像素; 逐列扫描")},
    {RulesItem::LurdRadio, 1, QT_TRANSLATE_NOOP("Glyphex", "左上开始,   右下结束"), 16, 101, 89, 10,
     "lurdRadio", QT_TRANSLATE_NOOP("Glyphex", "从左上角开始扫描, 到右下角结束")},
    {RulesItem::RuldRadio, 1, QT_TRANSLATE_NOOP("Glyphex", "右上开始,   左下结束"), 16, 115, 89, 10,
     "ruldRadio", QT_TRANSLATE_NOOP("Glyphex", "从右上角开始扫描, 到左下角结束")},
    {RulesItem::LdruRadio, 1, QT_TRANSLATE_NOOP("Glyphex", "左下开始,   右上结束"), 16, 130, 89, 10,
     "ldruRadio", QT_TRANSLATE_NOOP("Glyphex", "从左下角开始扫描, 到右上角结束")},
    {RulesItem::RdluRadio, 1, QT_TRANSLATE_NOOP("Glyphex", "右下开始,   左上结束"), 16, 145, 89, 10,
     "rdluRadio", QT_TRANSLATE_NOOP("Glyphex", "从右下角开始扫描, 到左上角结束")},
    {RulesItem::LsbFirstRadio, 2, QT_TRANSLATE_NOOP("Glyphex", "低位优先  (LSB First)"), 125, 100,
     85, 10, "lsbFirstRadio", QT_TRANSLATE_NOOP("Glyphex", "字节的第一个像素在最低位")},
    {RulesItem::MsbFirstRadio, 2, QT_TRANSLATE_NOOP("Glyphex", "高位优先  (MSB First)"), 125, 115,
     87, 10, "msbFirstRadio", QT_TRANSLATE_NOOP("Glyphex", "字节的第一个像素在最高位")},
    {RulesItem::ForwardPixelsRadio, 3, QT_TRANSLATE_NOOP("Glyphex", "字节内像素正序排列"), 125, 130,
     88, 10, "forwardPixelsRadio",
     QT_TRANSLATE_NOOP("Glyphex", "字节内的像素按扫描顺序排列 (不可更改)")},
    {RulesItem::ReversePixelsRadio, 3, QT_TRANSLATE_NOOP("Glyphex", "字节内像素倒序排列"), 125, 145,
     88, 10, "reversePixelsRadio",
     QT_TRANSLATE_NOOP("Glyphex", "字节内的像素按扫描的反序排列 (不可更改)")},
};

struct BoxEntry {
    const char* title;
    int x, y, w, h;
    const char* name;
};

// Three boxes frame four groups: bit order and pixel order share the last one. Its rows run from y
// = 87 to 162, which encloses their radios at y = 100 to 155.
constexpr BoxEntry kBoxes[] = {
    {QT_TRANSLATE_NOOP("Glyphex", "扫描方式"), 7, 7, 100, 75, "scanModeGroup"},
    {QT_TRANSLATE_NOOP("Glyphex", "扫描方向"), 7, 87, 100, 75, "directionGroup"},
    {QT_TRANSLATE_NOOP("Glyphex", "字节选项"), 116, 87, 100, 75, "byteOptionsGroup"},
};

}  // namespace

CRulesDlg::CRulesDlg(const OutputParams& params, QWidget* parent)
    : QDialog(parent), params_(params) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(uiText(QT_TRANSLATE_NOOP("Glyphex", "取模规则")));
    setWindowIcon(QIcon(QStringLiteral(":/glyphex/glyphex.png")));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(px(224), px(190));

    // The boxes are siblings of the radios, not their parents, so all coordinates are relative to
    // the dialog. They must be created before the radios: later siblings stack on top, and a box
    // above a radio would take its mouse clicks.
    for (const BoxEntry& b : kBoxes) {
        auto* box = new QGroupBox(uiText(b.title), this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setGeometry(px(b.x), px(b.y), px(b.w), px(b.h));
    }
    // A frame that the dialog carries but never shows.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("hiddenFrame"));
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(px(116), px(7), px(100), px(75));
    frame->hide();

    // All the radios have the dialog as parent, and Qt would by default treat them as one
    // exclusive set. Separate button groups let each group keep its own choice.
    for (QButtonGroup*& group : groups_) group = new QButtonGroup(this);
    for (const RadioEntry& r : kRadios) {
        auto* radio = new QRadioButton(uiText(r.text), this);
        radio->setObjectName(QString::fromLatin1(r.name));
        radio->setGeometry(px(r.x), px(r.y), px(r.w), px(r.h));
        radio->setToolTip(uiText(r.tip));
        radio->setAccessibleDescription(radio->toolTip());
        QButtonGroup* group = groups_[static_cast<size_t>(r.group)];
        // The size is taken before the button joins, so ids count up from 0 in table order.
        // LdruRadio finds two buttons already in its group and gets 2, although its dialog id 1090
        // is lower than RuldRadio's 1091.
        group->addButton(radio, static_cast<int>(group->buttons().size()));
        radios_[r.id] = radio;
    }
    // The pixel order shows but cannot be changed.
    for (QAbstractButton* radio : groups_[PixelOrderGroup]->buttons()) radio->setEnabled(false);
    for (QButtonGroup* group : groups_) {
        // buttonClicked is emitted for clicks but not for setChecked, so writeControls can change
        // the radios without triggering a read halfway through its update.
        connect(group, &QButtonGroup::buttonClicked, this, [this] { readControls(); });
    }

    ok_ = new QPushButton(uiText(kOkText), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(px(112), px(168), px(50), px(14));
    ok_->setDefault(true);
    cancel_ = new QPushButton(uiText(kCancelText), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(px(166), px(168), px(50), px(14));
    ok_->setToolTip(uiText(QT_TRANSLATE_NOOP("Glyphex", "采用这个取模规则")));
    cancel_->setToolTip(uiText(QT_TRANSLATE_NOOP("Glyphex", "取模规则保持不变")));
    // The keyboard starts on "确定"; Tab then reaches the buttons and each
    // group's radios, in the order they are read.
    QWidget* previous = cancel_;
    for (const RadioEntry& r : kRadios) {
        QWidget::setTabOrder(previous, radios_[r.id]);
        previous = radios_[r.id];
    }
    connect(ok_, &QPushButton::clicked, this, &CRulesDlg::accept);
    // Cancelling does not roll the copy back: earlier clicks have already changed it. The owner
    // must therefore use params() only after the dialog was accepted.
    connect(cancel_, &QPushButton::clicked, this, &CRulesDlg::reject);

    // Needs the groups filled and their ids assigned, since it finds the radio to check by id.
    writeControls();
    ok_->setFocus();
}

int32_t CRulesDlg::field(Group group) const {
    switch (group) {
        case ScanModeGroup:
            return params_.scanMode;
        case DirectionGroup:
            return params_.scanDirection;
        case BitOrderGroup:
            return params_.bitOrder;
        case PixelOrderGroup:
        case GroupCount:
            break;
    }
    // Reached for the pixel order. GroupCount is only a loop bound and is listed so that the
    // switch names every enumerator.
    return params_.pixelOrder;
}

void CRulesDlg::setField(Group group, int32_t value) {
    switch (group) {
        case ScanModeGroup:
            params_.scanMode = static_cast<ScanMode>(value);
            return;
        case DirectionGroup:
            params_.scanDirection = static_cast<ScanDirection>(value);
            return;
        case BitOrderGroup:
            params_.bitOrder = static_cast<BitOrder>(value);
            return;
        case PixelOrderGroup:
        case GroupCount:
            break;
    }
    params_.pixelOrder = static_cast<PixelOrder>(value);
}

// Only the radios are in the map, so OkButton and CancelButton give nullptr.
QRadioButton* CRulesDlg::radio(RulesItem id) const {
    const auto it = radios_.find(id);
    return it == radios_.end() ? nullptr : it->second;
}

// Disabled radios still count as checked, so the pixel order is read back along with the groups
// the user can change.
void CRulesDlg::readControls() {
    for (int g = 0; g < GroupCount; ++g) {
        setField(static_cast<Group>(g), groups_[static_cast<size_t>(g)]->checkedId());
    }
}

void CRulesDlg::writeControls() {
    for (int g = 0; g < GroupCount; ++g) {
        QButtonGroup* group = groups_[static_cast<size_t>(g)];
        const int32_t value = field(static_cast<Group>(g));
        // An exclusive group cannot clear its last checked button.
        group->setExclusive(false);
        // With a scan direction of 2, LdruRadio is checked and the other three are cleared.
        for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == value);
        group->setExclusive(true);
    }
}

void CRulesDlg::accept() {
    // Picks up radios changed by setChecked, which emits no click. It must come before the base
    // call, which closes the dialog and reports the result to the owner.
    readControls();
    QDialog::accept();
}
