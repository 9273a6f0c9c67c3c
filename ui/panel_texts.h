/*
 * Holds display strings as plain constants, each marked for Qt's translation tools by
 * QT_TRANSLATE_NOOP, which yields the literal unchanged. Translation happens when the text is
 * used: the dialog passes a constant through uiText and then fills %1, %2 and so on with
 * QString::arg. A translation may move the placeholders about but must keep their numbers, since
 * the arguments are matched by number. The literal is also the lookup key, so changing it here
 * without updating the translations loses the match.
 */
#pragma once
// The texts of the panel settings dialog and of the output playback, UTF-8;
// source texts of the "Glyphex" translations, as in ui/ui_texts.h.
#include <QtGlobal>
// The & makes P the menu's shortcut letter; it stands in brackets because the Chinese words hold
// no P.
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
inline constexpr char kPanelCGroup[] = QT_TRANSLATE_NOOP("Glyphex", "C 数组 (.c / .h 输出)");
inline constexpr char kPanelNameLabel[] = QT_TRANSLATE_NOOP("Glyphex", "数组名:");
// LCDData is spelled out in the sentence, so the tip does not follow if that default name changes.
inline constexpr char kPanelNameTip[] = QT_TRANSLATE_NOOP(
    "Glyphex", "C 数组的名字; 空着时 .c 写 LCDData, .h 用文件名");
inline constexpr char kPanelNameName[] = QT_TRANSLATE_NOOP("Glyphex", "C 数组名");
inline constexpr char kPanelLayoutName[] = QT_TRANSLATE_NOOP("Glyphex", "C 数组排列");
inline constexpr char kPanelLayoutLabel[] = QT_TRANSLATE_NOOP("Glyphex", "排列:");
inline constexpr char kPanelLayoutFlat[] = QT_TRANSLATE_NOOP("Glyphex", "一个数组 (所有字节)");
inline constexpr char kPanelLayoutFrames[] =
    QT_TRANSLATE_NOOP("Glyphex", "每帧一行 (NAME[帧][字节])");
inline constexpr char kPanelLayoutTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "有名字的数组: 所有字节一个数组, 或每帧一行");
inline constexpr char kPanelProgmemBox[] =
    QT_TRANSLATE_NOOP("Glyphex", "放进 AVR 闪存 (PROGMEM)");
inline constexpr char kPanelProgmemTip[] =
    QT_TRANSLATE_NOOP("Glyphex", "有名字的数组放进 AVR 的闪存; 其他编译器照样编译");
inline constexpr char kPlaybackUnreadable[] =
    QT_TRANSLATE_NOOP("Glyphex", "无法读取输出文件, 或其中没有 C 字节数组。");
// %1 bytes, %2 x %3 size, %4 bytes a frame, %5 rule code
inline constexpr char kPlaybackMismatch[] = QT_TRANSLATE_NOOP(
    "Glyphex",
    "输出文件与当前尺寸和取模规则不符: %1 字节不是 %2x%3 帧 (每帧 %4 字节, %5) 的整数倍。");
inline constexpr char kPanelStreamGroup[] = QT_TRANSLATE_NOOP("Glyphex", "压缩帧流与播放程序");
// Carries its own colon, unlike the labels of the setting rows, to which the dialog adds one.
inline constexpr char kPanelSizeLabel[] = QT_TRANSLATE_NOOP("Glyphex", "帧流大小:");
inline constexpr char kPanelSizeName[] = QT_TRANSLATE_NOOP("Glyphex", "压缩帧流的大小");
inline constexpr char kPanelSizeTip[] = QT_TRANSLATE_NOOP(
    "Glyphex", "这些设置写出的压缩帧流的大小, 和播放程序的板子的闪存留给它的字节");
// %1 the stream's bytes, %2 the budget, %3 the board, %4 the player's panel.
inline constexpr char kPanelSizeOfBudget[] =
    QT_TRANSLATE_NOOP("Glyphex", "%1 / %2 字节 (%3, %4 播放程序)");
// As above; %5 the bytes over.
inline constexpr char kPanelSizeOver[] =
    QT_TRANSLATE_NOOP("Glyphex", "%1 / %2 字节 (%3, %4 播放程序): 超出 %5 字节, 放不下");
// Takes one figure, as without a budget there is no board or player to name.
inline constexpr char kPanelSizeNoBudget[] =
    QT_TRANSLATE_NOOP("Glyphex", "%1 字节 (没有 Arduino 播放程序, 不与板子的闪存比较)");
// %1 is a whole reason that has already been translated.
inline constexpr char kPanelSizeFailed[] = QT_TRANSLATE_NOOP("Glyphex", "无法测量: %1");
// Shown in place of a result: with an empty source path no run is started.
inline constexpr char kPanelSizeNoSource[] = QT_TRANSLATE_NOOP("Glyphex", "选择源后才能测量");
