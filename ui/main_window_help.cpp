// What the window tells a user who hovers over a control or reaches it with a
// screen reader: a tooltip on every control, and for every field, slider,
// progress bar and pane an accessible name that says which group it belongs to.
// Ranges come from the settings table, so a limit is written once.
#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <tuple>

#include "core/settings_schema.h"
#include "core/settings_levels.h"
#include "core/settings_text.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

namespace {

// A tooltip's %1, when it has one, is the range of this setting.
struct ControlHelp {
    // Looked up with control() when the help is applied; a row whose control is null is skipped.
    DlgItem id;
    const char* name;  // accessible name; null keeps the visible text (buttons, boxes)
    // Null for the gray slider and its edit, whose tooltip depends on the current algorithm and is
    // set by describeGrayLevel instead.
    const char* tip;
    // Handed to settingRow, whose range is dereferenced without a check, so the key must name a
    // setting that has one. The threshold's slider and edit share a key and therefore show the
    // same limits.
    const char* range;  // the setting's key; null when the tip has no range
};

// clang-format off
const ControlHelp kHelp[] = {
    {DlgItem::SourcePathEdit, QT_TRANSLATE_NOOP("Glyphex", "输入文件路径"),
     QT_TRANSLATE_NOOP("Glyphex", "要转换的视频或图片"), nullptr},
    {DlgItem::SourceOpenButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "输入文件: 选择要转换的视频或图片"), nullptr},
    {DlgItem::SourcePreviewButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "输入文件: 在两个画面中预览转换, 不写文件"), nullptr},
    {DlgItem::ModifyCheck, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "允许修改时间范围、帧速和裁剪"), nullptr},
    {DlgItem::StartTimeEdit, QT_TRANSLATE_NOOP("Glyphex", "输入起始时间 (秒)"),
     QT_TRANSLATE_NOOP("Glyphex", "从输入的这一秒开始转换; 范围 %1 秒"), "start"},
    {DlgItem::EndTimeEdit, QT_TRANSLATE_NOOP("Glyphex", "输入结束时间 (秒)"),
     QT_TRANSLATE_NOOP("Glyphex", "转换到输入的这一秒为止; 范围 %1 秒"), "end"},
    {DlgItem::SourceRateEdit, QT_TRANSLATE_NOOP("Glyphex", "输入帧速 (帧/秒)"),
     QT_TRANSLATE_NOOP("Glyphex", "输入每秒的帧数; 范围 %1"), "source-rate"},
    {DlgItem::CropXEdit, QT_TRANSLATE_NOOP("Glyphex", "输入裁剪左边 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "裁剪区域的左边, 以输入的像素计; 0 到输入宽度减 1"), nullptr},
    {DlgItem::CropYEdit, QT_TRANSLATE_NOOP("Glyphex", "输入裁剪上边 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "裁剪区域的上边, 以输入的像素计; 0 到输入高度减 1"), nullptr},
    {DlgItem::CropWidthEdit, QT_TRANSLATE_NOOP("Glyphex", "输入裁剪宽度 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "裁剪区域的宽度, 以输入的像素计; 1 到输入宽度"), nullptr},
    {DlgItem::CropHeightEdit, QT_TRANSLATE_NOOP("Glyphex", "输入裁剪高度 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "裁剪区域的高度, 以输入的像素计; 1 到输入高度"), nullptr},
    {DlgItem::OutputPathEdit, QT_TRANSLATE_NOOP("Glyphex", "输出文件路径"),
     QT_TRANSLATE_NOOP("Glyphex", "转换写入的文件: .bin 为原始字节, .c 为 C 数组"), nullptr},
    {DlgItem::OutputOpenButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "输出文件: 选择转换写入的文件"), nullptr},
    {DlgItem::OutputPreviewButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "输出文件: 按当前尺寸和取模规则在右边画面播放输出文件"), nullptr},
    {DlgItem::AppendCheck, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "把帧添加到已有输出文件的末尾, 而不是替换它"), nullptr},
    {DlgItem::RulesButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "选择取模规则: 扫描方式、扫描方向和位序"), nullptr},
    {DlgItem::RuleCodeEdit, QT_TRANSLATE_NOOP("Glyphex", "输出取模规则代码"),
     QT_TRANSLATE_NOOP("Glyphex", "取模规则的代码: 像素如何排进字节"), nullptr},
    {DlgItem::OutputRateEdit, QT_TRANSLATE_NOOP("Glyphex", "输出帧率 (帧/秒)"),
     QT_TRANSLATE_NOOP("Glyphex", "输出每秒的帧数; 范围 %1"), "rate"},
    {DlgItem::OutWidthEdit, QT_TRANSLATE_NOOP("Glyphex", "输出宽度 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "输出帧的宽度, 以像素计; 范围 %1"), "width"},
    {DlgItem::OutHeightEdit, QT_TRANSLATE_NOOP("Glyphex", "输出高度 (像素)"),
     QT_TRANSLATE_NOOP("Glyphex", "输出帧的高度, 以像素计; 范围 %1"), "height"},
    {DlgItem::InvertCheck, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "输出文件: 黑白互换后写入"), nullptr},
    {DlgItem::SaveSettingsButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "把所有转换设置保存到一个设置文件"), nullptr},
    {DlgItem::LoadSettingsButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "从设置文件载入转换设置"), nullptr},
    {DlgItem::StartButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "开始转换并写入输出文件 (Ctrl+Return); 暂停时继续转换"), nullptr},
    {DlgItem::PauseStepButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "暂停转换; 暂停后每按一次前进一个输入帧"), nullptr},
    {DlgItem::StopButton, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "停止转换、预览或输出文件的播放"), nullptr},
    {DlgItem::ProgressBar, QT_TRANSLATE_NOOP("Glyphex", "转换进度"),
     QT_TRANSLATE_NOOP("Glyphex", "已转换的输出帧占时间范围的比例"), nullptr},
    // Named by what it shows, so a screen reader reads the line and hears it change.
    {DlgItem::StatusLabel, nullptr, kStatusTip, nullptr},
    {DlgItem::FourDirectionRadio, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "算法: 用四向误差扩散二值化"), nullptr},
    {DlgItem::StandardDiffusionRadio, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "算法: 用标准误差扩散二值化"), nullptr},
    {DlgItem::MultiThresholdRadio, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "算法: 用多个阀值的帧二值化"), nullptr},
    {DlgItem::ThresholdRadio, nullptr,
     QT_TRANSLATE_NOOP("Glyphex", "算法: 用一个阀值二值化"), nullptr},
    {DlgItem::GraySlider, QT_TRANSLATE_NOOP("Glyphex", "设置灰阶滑块"), nullptr, nullptr},
    {DlgItem::GrayEdit, QT_TRANSLATE_NOOP("Glyphex", "设置灰阶数值"), nullptr, nullptr},
    {DlgItem::ThresholdSlider, QT_TRANSLATE_NOOP("Glyphex", "设置阀值滑块"),
     QT_TRANSLATE_NOOP("Glyphex", "二值化的阀值; 范围 %1"), "threshold"},
    {DlgItem::ThresholdEdit, QT_TRANSLATE_NOOP("Glyphex", "设置阀值数值"),
     QT_TRANSLATE_NOOP("Glyphex", "二值化的阀值; 范围 %1; 输入的数值一秒后生效"),
     "threshold"},
    {DlgItem::ShowInputCheck, QT_TRANSLATE_NOOP("Glyphex", "转换时显示输入"),
     QT_TRANSLATE_NOOP("Glyphex", "转换时在左边画面显示输入"), nullptr},
    {DlgItem::ShowOutputCheck, QT_TRANSLATE_NOOP("Glyphex", "转换时显示输出"),
     QT_TRANSLATE_NOOP("Glyphex", "转换时在右边画面显示输出"), nullptr},
    {DlgItem::InputEveryTenthCheck, QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 只显示每第十帧"),
     QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 左边画面只显示每第十帧"), nullptr},
    {DlgItem::OutputEveryTenthCheck, QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 只显示每第十帧"),
     QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 右边画面只显示每第十帧"), nullptr},
    {DlgItem::AutoFitInputCheck, QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 自动适应画面"),
     QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 保持比例把输入缩放进左边画面"), nullptr},
    {DlgItem::FillInputCheck, QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 填满画面"),
     QT_TRANSLATE_NOOP("Glyphex", "输入浏览: 保持比例填满左边画面, 裁去多余部分"), nullptr},
    {DlgItem::AutoFitOutputCheck, QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 自动适应画面"),
     QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 保持比例把输出缩放进右边画面"), nullptr},
    {DlgItem::FillOutputCheck, QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 填满画面"),
     QT_TRANSLATE_NOOP("Glyphex", "输出浏览: 保持比例填满右边画面, 裁去多余部分"), nullptr},
    {DlgItem::SourcePane, QT_TRANSLATE_NOOP("Glyphex", "输入画面"),
     QT_TRANSLATE_NOOP("Glyphex", "输入的画面; 按住左键拖动画出裁剪区域, 按住右键拖动移动它"), nullptr},
    {DlgItem::ResultPane, QT_TRANSLATE_NOOP("Glyphex", "输出画面"),
     QT_TRANSLATE_NOOP("Glyphex", "二值化的结果, 如同写入输出文件"), nullptr},
};
// clang-format on

inline constexpr char kGrayName[] = QT_TRANSLATE_NOOP("Glyphex", "误差扩散的灰阶");
// This and the gray name above belong to the short labels; the sliders and edits beside them have
// their own names in kHelp, which tell slider from number field.
inline constexpr char kThresholdName[] = QT_TRANSLATE_NOOP("Glyphex", "二值化的阀值");
// The still slider is reached through its own member rather than a DlgItem, so its texts stand
// outside kHelp. QT_TRANSLATE_NOOP leaves a plain literal and only marks it for Qt's translation
// tools, which is why it can fill a constexpr array; uiText is applied at the point of use.
inline constexpr char kStillSliderName[] = QT_TRANSLATE_NOOP("Glyphex", "输出画面所用的输入帧");
// Shared by the slider and the time beside it, so both explain the same thing on hover.
inline constexpr char kStillSliderTip[] = QT_TRANSLATE_NOOP(
    "Glyphex", "没有转换时, 输出画面由输入的这一帧做成; 在时间范围内按时间选择");

// Here %1 does not come from the settings table: describeGrayLevel fills it with the range for the
// current scale.
inline constexpr char kGrayTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "误差扩散的灰阶; 这个算法的范围 %1");
// Kept apart from the slider's tip because it adds that a typed value takes effect after one
// second, as the threshold edit's tip does.
inline constexpr char kGrayEditTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "误差扩散的灰阶; 这个算法的范围 %1; 输入的数值一秒后生效");

}  // namespace

// Works in three steps whose order matters: the table's rows, then the gray level, then the
// labels, which copy the tooltips the first two have put on the sliders. The controls must exist
// by then; only the table loop tolerates a missing one.
void MainWindow::describeControls() {
    for (const ControlHelp& h : kHelp) {
        QWidget* w = control(h.id);
        if (!w) continue;
        // Without a name of its own, the control is announced by its visible text, which Qt uses
        // as the default.
        if (h.name) w->setAccessibleName(uiText(h.name));
        // Tested after the name is set, so the gray slider and edit still get their accessible
        // names from the table.
        if (!h.tip) continue;
        QString tip = uiText(h.tip);
        // The range goes in after uiText, which must be given the literal with its %1 still in
        // place, as it is marked for translation. A row with a key therefore needs a %1 in its
        // tip, and a row without a key must not have one, or it would be shown raw.
        if (h.range) tip = tip.arg(QString::fromStdString(rangeText(*settingRow(h.range).range)));
        w->setToolTip(tip);
        // Repeats the tooltip as the description, so a screen reader user gets the same
        // explanation and limits as one who hovers.
        w->setAccessibleDescription(tip);
    }
    // Has to run before the label loop: the table gives the gray slider no tooltip, so until this
    // call there is none for its label to copy.
    describeGrayLevel();
    // The level labels are short words; they say their whole name to a reader
    // and on hover, and lead to their sliders.
    for (const auto& [label, slider, name] :
         {std::tuple{DlgItem::GrayLabel, DlgItem::GraySlider, kGrayName},
          std::tuple{DlgItem::ThresholdLabel, DlgItem::ThresholdSlider, kThresholdName}}) {
        // Neither the label nor the slider is tested for null, so all four controls named above
        // have to exist.
        auto* l = static_cast<QLabel*>(control(label));
        l->setAccessibleName(uiText(name));
        // A slider without a tooltip would leave the label with nothing to show, so the label
        // falls back to its full name.
        l->setToolTip(control(slider)->toolTip().isEmpty() ? uiText(name)
                                                            : control(slider)->toolTip());
        // The buddy link lets a mnemonic in the label's text move the focus to the slider, and
        // tells assistive tools which control the label describes.
        l->setBuddy(control(slider));
    }
    stillSlider_->setAccessibleName(uiText(kStillSliderName));
    stillSlider_->setToolTip(uiText(kStillSliderTip));
    stillSlider_->setAccessibleDescription(uiText(kStillSliderTip));
    // The time gets the tooltip only; the accessible name and description stay with the slider,
    // the part a user operates.
    stillTime_->setToolTip(uiText(kStillSliderTip));
}

// The gray level's range follows the algorithm's scale of the slider.
void MainWindow::describeGrayLevel() {
    // Slider positions are whole steps, and a position divided by this scale is the gray level.
    // With a grayScale of 2 the divisor is 20, so position 50 would mean 2.5. The scale is read at
    // the time of the call, so the texts are right only if this runs again after it changes; it
    // must not be zero.
    const double scale = settings_.grayScale * 10;
    // The divisor is a double, so the ends keep their fractions: a limit of 5 over 20 gives 0.25,
    // where integer division would give 0.
    const QString range = QString::fromStdString(shortestText(kGraySliderMin / scale) + ".." +
                                                 shortestText(kGraySliderMax / scale));
    // The two tips are arrays of different lengths; std::pair deduces both as const char*, which
    // gives the entries the one common type a braced list needs.
    for (const auto& [id, tip] :
         {std::pair{DlgItem::GraySlider, kGrayTip}, std::pair{DlgItem::GrayEdit, kGrayEditTip}}) {
        QWidget* w = control(id);
        // Built from the template on every call, not from the tooltip now on the control, whose %1
        // is already used up. A second call thus replaces the old range completely.
        const QString text = uiText(tip).arg(range);
        w->setToolTip(text);
        w->setAccessibleDescription(text);
    }
}
