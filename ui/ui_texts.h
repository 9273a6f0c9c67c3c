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

inline constexpr char kMoreMenusTip[] = QT_TRANSLATE_NOOP("Glyphex", "更多菜单");

// The caption under the result pane.
inline constexpr char kPanelLookLit[] = QT_TRANSLATE_NOOP("Glyphex", "如面板所示 (1 = 亮)");
inline constexpr char kPanelLookDark[] = QT_TRANSLATE_NOOP("Glyphex", "如面板所示 (1 = 暗)");
// After either: the frame's size and how many screen pixels a panel pixel takes.
inline constexpr char kPanelZoom[] = QT_TRANSLATE_NOOP("Glyphex", ", %1 x %2, 放大 %3 倍");
// The View menu's still at the pane's own size.
inline constexpr char kPaneStillCaption[] =
    QT_TRANSLATE_NOOP("Glyphex", "按画面分辨率二值化, 不是面板的像素");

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

// Start over an existing file the window has not written: %1 the file's name.
inline constexpr char kReplaceQuestion[] =
    QT_TRANSLATE_NOOP("Glyphex", "“%1”已经存在。要替换它吗？");
inline constexpr char kAppendQuestion[] = QT_TRANSLATE_NOOP(
    "Glyphex", "“%1”已经存在，且已勾选“添加”：新的帧将添加到它的末尾。要添加吗？");
inline constexpr char kReplaceAnswer[] = QT_TRANSLATE_NOOP("Glyphex", "替换(&R)");
inline constexpr char kAppendAnswer[] = QT_TRANSLATE_NOOP("Glyphex", "添加(&A)");

// A run that could not write its output.
inline constexpr char kOutputOpenErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法打开目标文件！");
inline constexpr char kOutputWriteErrorMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "写入目标文件失败！");
// The status line after a run whose source ended before the frames its header
// promised: %1 the frame it ended at, %2 the frames promised, %3 frames written.
inline constexpr char kSourceEndedEarlyText[] =
    QT_TRANSLATE_NOOP("Glyphex", "源文件在第 %1 帧结束（文件头标明 %2 帧），已写入 %3 帧");

// The status line once a run has ended. %1 frames, %2 bytes, %3 the output's
// name; for numbered picture files %2 files, %3 the first and %4 the last.
inline constexpr char kRunDonePrefix[] = QT_TRANSLATE_NOOP("Glyphex", "完成：");
inline constexpr char kRunStoppedPrefix[] = QT_TRANSLATE_NOOP("Glyphex", "已停止：");
inline constexpr char kRunFailedPrefix[] = QT_TRANSLATE_NOOP("Glyphex", "失败：");
inline constexpr char kWrittenBytesText[] =
    QT_TRANSLATE_NOOP("Glyphex", "%1 帧，%2 字节，写入 %3");
inline constexpr char kWrittenToText[] = QT_TRANSLATE_NOOP("Glyphex", "%1 帧，写入 %2");
inline constexpr char kWrittenFilesText[] =
    QT_TRANSLATE_NOOP("Glyphex", "%1 帧，%2 个文件：%3 … %4");
inline constexpr char kNothingWrittenText[] =
    QT_TRANSLATE_NOOP("Glyphex", "没有写入任何帧，%1 保持不变");
inline constexpr char kPreviewEndedText[] = QT_TRANSLATE_NOOP("Glyphex", "预览结束");
inline constexpr char kPreviewStoppedText[] = QT_TRANSLATE_NOOP("Glyphex", "预览已停止");
// What each figure of the running status line counts.
inline constexpr char kStatusTip[] = QT_TRANSLATE_NOOP(
    "Glyphex",
    "运行中的状态行, 从左到右:\n"
    "每秒处理的输出帧数 (FPS)\n"
    "读取的输入帧 / 取用的输入帧 - 因帧率丢弃的帧 + 因帧率重复的帧 / 二值化的输出帧 / "
    "写入的输出帧 / 时间范围内的输出帧\n"
    "当前位置 / 结束位置 (秒, 按输出帧率)\n"
    "已用时间 (分:秒)");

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
inline constexpr char kSettingsOutputOutsideMessage[] =
    QT_TRANSLATE_NOOP("Glyphex",
                      "设置文件指定的目标文件 %1 "
                      "位于设置文件所在的文件夹之外，并且已经存在：设置文件只能在那里新建文件。"
                      "已保留当前的目标文件，其余设置已载入。");
inline constexpr char kSettingsDuringRunMessage[] =
    QT_TRANSLATE_NOOP("Glyphex", "转换进行中，请先停止再载入设置");
