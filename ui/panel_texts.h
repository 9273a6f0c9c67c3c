#pragma once
// The texts of the panel settings dialog and of the output playback, UTF-8;
// source texts of the "Glyphex" translations, as in ui/ui_texts.h.
#include <QtGlobal>
inline constexpr char kPanelMenuText[] = QT_TRANSLATE_NOOP("Glyphex", "面板设置(&P)...");
inline constexpr char kPanelCaption[] = QT_TRANSLATE_NOOP("Glyphex", "面板设置");
inline constexpr char kPanelPresetLabel[] = QT_TRANSLATE_NOOP("Glyphex", "预设:");
inline constexpr char kPanelNoPreset[] = QT_TRANSLATE_NOOP("Glyphex", "(不使用预设)");
inline constexpr char kPanelPresetHint[] =
    QT_TRANSLATE_NOOP("Glyphex", "选择预设后按确定, 将设置取模规则、反相和尺寸。");
inline constexpr char kPanelMarkBox[] = QT_TRANSLATE_NOOP("Glyphex", "在每帧左上角加 Glyphex 标记");
inline constexpr char kPanelPresetName[] = QT_TRANSLATE_NOOP("Glyphex", "面板预设");
inline constexpr char kPanelPresetTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "面板控制器的预设: 它的取模规则、反相和尺寸");
inline constexpr char kPanelMarkTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "在每帧左上角画上 Glyphex 标记");
inline constexpr char kPanelOkTip[] = QT_TRANSLATE_NOOP("Glyphex", "采用预设和标记的选择");
inline constexpr char kPanelCancelTip[] = QT_TRANSLATE_NOOP("Glyphex", "设置保持不变");
inline constexpr char kPanelOk[] = QT_TRANSLATE_NOOP("Glyphex", "确定");
inline constexpr char kPanelCancel[] = QT_TRANSLATE_NOOP("Glyphex", "取消");
inline constexpr char kPlaybackUnreadable[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法读取输出文件, 或其中没有 C 字节数组。");
// %1 bytes, %2 x %3 size, %4 bytes a frame, %5 rule code
inline constexpr char kPlaybackMismatch[] = QT_TRANSLATE_NOOP(
    "Glyphex",
    "输出文件与当前尺寸和取模规则不符: %1 字节不是 %2x%3 帧 (每帧 %4 字节, %5) 的整数倍。");
