#pragma once
// The texts of the panel settings dialog, UTF-8.
inline constexpr char kPanelMenuText[] = "面板设置(&P)...";
inline constexpr char kPanelCaption[] = "面板设置";
inline constexpr char kPanelPresetLabel[] = "预设:";
inline constexpr char kPanelNoPreset[] = "(不使用预设)";
inline constexpr char kPanelPresetHint[] = "选择预设后按确定, 将设置取模规则、反相和尺寸。";
inline constexpr char kPanelMarkBox[] = "在每帧左上角加 Glyphex 标记";
inline constexpr char kPanelOk[] = "确定";
inline constexpr char kPanelCancel[] = "取消";
inline constexpr char kPlaybackUnreadable[] = "无法读取输出文件, 或其中没有 C 字节数组。";
// %1 bytes, %2 x %3 size, %4 bytes a frame, %5 rule code
inline constexpr char kPlaybackMismatch[] =
    "输出文件与当前尺寸和取模规则不符: %1 字节不是 %2x%3 帧 (每帧 %4 字节, %5) 的整数倍。";
