#pragma once
// The window's fixed user texts.

inline constexpr char kAboutMenuText[] = "关于 Glyphex(&A)...";
inline constexpr char kAboutCaption[] = "关于 Glyphex";
inline constexpr char kLooksMenuText[] = "算法与画面(&L)...";
inline constexpr char kLooksCaption[] = "算法与画面";

// Data exchange.
inline constexpr char kNeedUnsignedMessage[] = "请输入一个正整数。";
inline constexpr char kNeedNumberMessage[] = "请输入一个数字。";

// Choosing files and "修改".
inline constexpr char kOpenErrorMessage[] = "打开文件错误！";       // error icon
inline constexpr char kNoSourceMessage[] = "请先打开一个视频文件";  // warning icon

// Start's refusals.
inline constexpr char kNoSourceChosenMessage[] = "请选择源视频文件！";  // warning
inline constexpr char kSourceErrorMessage[] = "源视频文件错误！";       // error
inline constexpr char kNoOutputChosenMessage[] = "请选择目标文件！";    // warning
inline constexpr char kZeroRateMessage[] = "帧速和帧率必须大于零。";    // warning

// A run that could not write its output.
inline constexpr char kOutputOpenErrorMessage[] = "无法打开目标文件！";
inline constexpr char kOutputWriteErrorMessage[] = "写入目标文件失败！";
// The status line after a run whose source ended before the frames its header
// promised: %1 the frame it ended at, %2 the frames promised, %3 frames written.
inline constexpr char kSourceEndedEarlyText[] =
    "源文件在第 %1 帧结束（文件头标明 %2 帧），已写入 %3 帧";

// Button captions a run switches.
inline constexpr char kStartCaption[] = "开始";
inline constexpr char kContinueCaption[] = "继续";

// The file choosers, in the "caption|patterns|...||" form.
inline constexpr char kSourceFilter[] =
    "视频文件(*.avi)|*.avi;|VFW支援的视频文件(*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv)|*.avi;*.mkv;"
    "*.rmvb;*.mpg;*.flv;*.wmv|图像文件(*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif|所有文件(*.*)|*.*||";
inline constexpr char kOutputFilter[] = "二进制文件(*.bin)|*.bin|C文件(*.c)|*.c||";
inline constexpr char kOutputInitialName[] = "untitle.bin";
inline constexpr char kSettingsFilter[] = "设置文件 (*.ini);;所有文件 (*)";

// The settings files.
inline constexpr char kSettingsUnwritableMessage[] = "无法写入设置文件";
inline constexpr char kSettingsUnreadableMessage[] = "无法读取设置文件";
inline constexpr char kSettingsNotOursMessage[] = "这不是 Glyphex 的设置文件，设置未改变";
inline constexpr char kSettingsNewerMessage[] =
    "这个设置文件来自更新的版本 (%1)，本程序只能读取版本 %2，设置未改变";
inline constexpr char kSettingsDamagedMessage[] = "设置文件第 %1 行无法读取，设置未改变";
inline constexpr char kSettingsDuringRunMessage[] = "转换进行中，请先停止再载入设置";
