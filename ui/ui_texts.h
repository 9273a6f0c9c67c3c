#pragma once
// The window's fixed user texts. The Chinese texts are the source texts of Qt's
// translation system (context "Glyphex"): they show as they are unless a
// translator is installed (ui/ui_language.h), and uiText looks them up.
#include <QCoreApplication>
#include <QString>

inline constexpr char kTextContext[] = "Glyphex";
inline QString uiText(const char* source) {
    return QCoreApplication::translate(kTextContext, source);
}

inline constexpr char kAboutMenuText[] = QT_TRANSLATE_NOOP("Glyphex", "关于 Glyphex(&A)...");
inline constexpr char kAboutCaption[] = QT_TRANSLATE_NOOP("Glyphex", "关于 Glyphex");
inline constexpr char kLooksMenuText[] = QT_TRANSLATE_NOOP("Glyphex", "算法与画面(&L)...");
inline constexpr char kLooksCaption[] = QT_TRANSLATE_NOOP("Glyphex", "算法与画面");

// The dialogs' buttons.
inline constexpr char kOkText[] = QT_TRANSLATE_NOOP("Glyphex", "确定");
inline constexpr char kCancelText[] = QT_TRANSLATE_NOOP("Glyphex", "取消");

// Data exchange.
inline constexpr char kNeedUnsignedMessage[] = QT_TRANSLATE_NOOP("Glyphex", "请输入一个正整数。");
inline constexpr char kNeedNumberMessage[] = QT_TRANSLATE_NOOP("Glyphex", "请输入一个数字。");

// Choosing files and "修改".
inline constexpr char kOpenErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "打开文件错误！");  // error icon
inline constexpr char kNoSourceMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "请先打开一个视频文件");  // warning icon

// Start's refusals.
inline constexpr char kNoSourceChosenMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "请选择源视频文件！");  // warning
inline constexpr char kSourceErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "源视频文件错误！");  // error
inline constexpr char kNoOutputChosenMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "请选择目标文件！");  // warning
inline constexpr char kZeroRateMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "帧速和帧率必须大于零。");  // warning

// A run that could not write its output.
inline constexpr char kOutputOpenErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法打开目标文件！");
inline constexpr char kOutputWriteErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "写入目标文件失败！");
// The status line after a run whose source ended before the frames its header
// promised: %1 the frame it ended at, %2 the frames promised, %3 frames written.
inline constexpr char kSourceEndedEarlyText[] =
    QT_TRANSLATE_NOOP("Glyphex", "源文件在第 %1 帧结束（文件头标明 %2 帧），已写入 %3 帧");

// The status line a run words in the core starts with one of these; the
// window shows the rest of the line as it is.
inline constexpr char kPreviewingPrefix[] = QT_TRANSLATE_NOOP("Glyphex", "预览中...");
inline constexpr char kConvertingPrefix[] = QT_TRANSLATE_NOOP("Glyphex", "转换中...");

// Button captions a run switches.
inline constexpr char kStartCaption[] = QT_TRANSLATE_NOOP("Glyphex", "开始");
inline constexpr char kContinueCaption[] = QT_TRANSLATE_NOOP("Glyphex", "继续");

// The file choosers, in the "caption|patterns|...||" form. The source chooser
// lists every type it opens first; Qt matches the patterns in any case.
inline constexpr char kAllSupportedCaption[] = QT_TRANSLATE_NOOP("Glyphex", "所有支持的视频和图片");
inline constexpr char kAllSupportedPatterns[] =
    "*.mp4;*.mov;*.mkv;*.webm;*.avi;*.mpg;*.flv;*.wmv;*.gif;*.png;*.jpg;*.bmp;*.tif;*.webp";
inline constexpr char kSourceFilter[] = QT_TRANSLATE_NOOP(
    "Glyphex",
    "视频文件(*.avi)|*.avi;|VFW支援的视频文件(*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv)|*.avi;*.mkv;"
    "*.rmvb;*.mpg;*.flv;*.wmv|图像文件(*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif|所有文件(*.*)|*.*||");
inline constexpr char kOutputFilter[] =
    QT_TRANSLATE_NOOP("Glyphex", "二进制文件(*.bin)|*.bin|C文件(*.c)|*.c||");
inline constexpr char kOutputInitialName[] = "untitle.bin";
inline constexpr char kSettingsFilter[] =
    QT_TRANSLATE_NOOP("Glyphex", "设置文件 (*.ini);;所有文件 (*)");

// The settings files.
inline constexpr char kSettingsUnwritableMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法写入设置文件");
inline constexpr char kSettingsUnreadableMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法读取设置文件");
inline constexpr char kSettingsNotOursMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "这不是 Glyphex 的设置文件，设置未改变");
inline constexpr char kSettingsNewerMessage[] = QT_TRANSLATE_NOOP(
    "Glyphex", "这个设置文件来自更新的版本 (%1)，本程序只能读取版本 %2，设置未改变");
inline constexpr char kSettingsDamagedMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "设置文件第 %1 行无法读取，设置未改变");
inline constexpr char kRememberedSettingsMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "上次保存的设置 %1 未能载入，窗口以默认设置启动：%2");
inline constexpr char kSettingsDuringRunMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "转换进行中，请先停止再载入设置");
