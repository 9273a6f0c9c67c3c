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
