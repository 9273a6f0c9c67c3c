/*
 * Turns a Problem, a code with its figures and paths, into a sentence in the window's language.
 * Two constant tables map codes and file roles to source texts; problemWindowText looks up the
 * text, translates it with uiText and fills its placeholders from the fields that code uses. The
 * table and the switch have to agree: the number and order of the arguments in a case must match
 * %1, %2 and so on in that code's text. Codes whose text needs just the path share the default
 * case.
 */
#include "ui/problem_texts.h"

#include <cstring>

#include "ui/ui_texts.h"

namespace {

// %1 is the path or value the problem concerns unless said otherwise.
struct CodeText {
    ProblemCode code;
    // The untranslated literal, which is also the key uiText looks up; it lives as long as the
    // program, so handing out the pointer is fine.
    const char* text;
};

// Searched from the top by code, so the order of rows is free and the first match wins. A new row
// whose text has more than %1, or no placeholder, also needs a case in problemWindowText.
constexpr CodeText kCodeTexts[] = {
    {ProblemCode::System, QT_TRANSLATE_NOOP("Glyphex", "%1：%2")},  // %2 the system's words
    {ProblemCode::Stopped, QT_TRANSLATE_NOOP("Glyphex", "%1：已停止")},
    {ProblemCode::StoppedForReader, QT_TRANSLATE_NOOP("Glyphex", "%1：等待读取方时已停止")},
    {ProblemCode::StoppedForLock,
     QT_TRANSLATE_NOOP("Glyphex", "%1：等待另一次运行的文件锁时已停止")},
    {ProblemCode::AlreadyThere,
     QT_TRANSLATE_NOOP("Glyphex", "%1：已经存在，而本次运行只能新建文件")},
    {ProblemCode::LinkLoop, QT_TRANSLATE_NOOP("Glyphex", "%1：是符号链接的循环")},
    {ProblemCode::IsFolder, QT_TRANSLATE_NOOP("Glyphex", "%1：是一个文件夹")},
    {ProblemCode::NotWritable, QT_TRANSLATE_NOOP("Glyphex", "%1：目标文件不可写")},
    {ProblemCode::NotOpen, QT_TRANSLATE_NOOP("Glyphex", "%1：未打开")},
    {ProblemCode::ReaderClosed, QT_TRANSLATE_NOOP("Glyphex", "%1：读取方提前关闭了输出")},
    {ProblemCode::NotPatchable, QT_TRANSLATE_NOOP("Glyphex", "%1：无法改写")},
    {ProblemCode::NothingToLand, QT_TRANSLATE_NOOP("Glyphex", "%1：没有可放置的内容")},
    {ProblemCode::NotWritten, QT_TRANSLATE_NOOP("Glyphex", "%1：无法写入")},
    {ProblemCode::AppendCopy, QT_TRANSLATE_NOOP("Glyphex", "无法复制 %1 以便添加：%2")},
    {ProblemCode::SpoolUnmade,
     QT_TRANSLATE_NOOP("Glyphex", "无法为压缩流建立临时文件：%1")},  // %1 the system's words
    {ProblemCode::SpoolUnwritable, QT_TRANSLATE_NOOP("Glyphex", "无法写入压缩流的临时文件：%1")},
    {ProblemCode::SpoolUnreadable, QT_TRANSLATE_NOOP("Glyphex", "无法读回压缩流的临时文件：%1")},
    {ProblemCode::FramesOverLimit,
     QT_TRANSLATE_NOOP("Glyphex", "%1：这些帧将占 %2 字节，超过允许的 %3")},
    {ProblemCode::StreamOverLimit,
     QT_TRANSLATE_NOOP("Glyphex", "%1：压缩流将占 %2 字节，超过允许的 %3")},
    {ProblemCode::StreamNoAppend, QT_TRANSLATE_NOOP("Glyphex", "%1：压缩流不能添加到已有文件")},
    {ProblemCode::StreamFrameTooLarge,
     QT_TRANSLATE_NOOP("Glyphex", "压缩流的帧最多 %1 字节，而不是 %2")},  // no path
    {ProblemCode::StreamTooManyFrames, QT_TRANSLATE_NOOP("Glyphex", "%1：压缩流最多容纳 %2 帧")},
    {ProblemCode::StreamTooLarge, QT_TRANSLATE_NOOP("Glyphex", "%1：压缩流最多 4 GB")},
    {ProblemCode::FrameRefused,
     QT_TRANSLATE_NOOP("Glyphex", "一帧的尺寸与输出不符，或没有打包它的规则")},
    // %1 the written file's role, %2 its path, %3 the other's role, %4 its path.
    {ProblemCode::ClashIsRead, QT_TRANSLATE_NOOP("Glyphex", "无法写入%1 %2：它是本次运行读取的%3 %4")},
    {ProblemCode::ClashWrittenTwice, QT_TRANSLATE_NOOP("Glyphex", "无法写入%1 %2：它是%3 %4")},
    {ProblemCode::ClashNotOurs,
     QT_TRANSLATE_NOOP("Glyphex", "无法写入%1 %2：已有同名文件，且不是 Glyphex 写的")},
    {ProblemCode::ClashLinkLoop, QT_TRANSLATE_NOOP("Glyphex", "无法写入%1 %2：它是符号链接的循环")},
    {ProblemCode::NotAStream, QT_TRANSLATE_NOOP("Glyphex", "不是本版本能读取的压缩流")},
    {ProblemCode::StreamDeclaresTooMuch,
     QT_TRANSLATE_NOOP("Glyphex", "声明了 %1 帧，每帧 %2 字节，共 %3 字节，超过允许的 %4")},
    {ProblemCode::StreamTruncated, QT_TRANSLATE_NOOP("Glyphex", "在第 %1 帧（共 %2 帧）处截断")},
    {ProblemCode::StreamCorrupt, QT_TRANSLATE_NOOP("Glyphex", "在第 %1 帧（共 %2 帧）处损坏")},
    {ProblemCode::StreamPutRefused, QT_TRANSLATE_NOOP("Glyphex", "帧不再被接收")},
    // %2 x %3 pixels, %4 megapixels, over %5 megapixels.
    {ProblemCode::PictureTooLarge,
     QT_TRANSLATE_NOOP("Glyphex", "%1 为 %2 x %3 像素（%4 百万像素），超过 %5 百万像素的上限")},
    {ProblemCode::DataUnreadable, QT_TRANSLATE_NOOP("Glyphex", "无法读取 %1")},
    {ProblemCode::DataNotAFile, QT_TRANSLATE_NOOP("Glyphex", "%1 不是普通文件")},
    {ProblemCode::DataTooLarge, QT_TRANSLATE_NOOP("Glyphex", "%1 大于 %2 MB")},
    {ProblemCode::DataNoArray, QT_TRANSLATE_NOOP("Glyphex", "%1 中没有字节值的 C 数组")},
    {ProblemCode::DataNoSuchArray, QT_TRANSLATE_NOOP("Glyphex", "%1 中没有名为 %2 的数组")},
};

struct RoleText {
    FileRole role;
    const char* text;
};

// SettingsRead and SettingsSaved share one wording but stay separate rows, because the lookup goes
// by role.
constexpr RoleText kRoleTexts[] = {
    {FileRole::Source, QT_TRANSLATE_NOOP("Glyphex", "源文件")},
    {FileRole::SourcePicture, QT_TRANSLATE_NOOP("Glyphex", "源序列中的一张图片")},
    {FileRole::StandardInput, QT_TRANSLATE_NOOP("Glyphex", "标准输入")},
    {FileRole::SettingsRead, QT_TRANSLATE_NOOP("Glyphex", "设置文件")},
    {FileRole::Data, QT_TRANSLATE_NOOP("Glyphex", "数据文件")},
    {FileRole::Output, QT_TRANSLATE_NOOP("Glyphex", "目标文件")},
    {FileRole::NumberedPicture, QT_TRANSLATE_NOOP("Glyphex", "目标文件的一张编号图片")},
    {FileRole::StreamHeader, QT_TRANSLATE_NOOP("Glyphex", "播放器的压缩流")},
    {FileRole::Decoder, QT_TRANSLATE_NOOP("Glyphex", "解码器")},
    {FileRole::Sketch, QT_TRANSLATE_NOOP("Glyphex", "播放器的程序")},
    {FileRole::SettingsSaved, QT_TRANSLATE_NOOP("Glyphex", "设置文件")},
};

// Reads the bytes as UTF-8, as QString::fromStdString does; also used below for an array's name.
QString path(const std::string& p) { return QString::fromStdString(p); }
QString number(uint64_t n) { return QString::number(static_cast<qulonglong>(n)); }
// strerror answers in the locale's encoding, which need not be UTF-8, hence a different conversion
// from path().
QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

// Gives nullptr for a code without a row, so callers have to test the result before translating
// it.
const char* problemSourceText(ProblemCode code) {
    for (const CodeText& t : kCodeTexts)
        if (t.code == code) return t.text;
    return nullptr;
}

const char* roleSourceText(FileRole role) {
    for (const RoleText& t : kRoleTexts)
        if (t.role == role) return t.text;
    return nullptr;
}

// A role without a row becomes an empty string, which leaves a gap in the sentence but keeps the
// other arguments in their places.
QString roleWindowText(FileRole role) {
    const char* text = roleSourceText(role);
    return text ? uiText(text) : QString();
}

QString problemWindowText(const Problem& p) {
    using C = ProblemCode;
    const char* source = problemSourceText(p.code);
    // Without a text for the code, the bare subject is still shown, so the user at least sees what
    // was concerned.
    if (!source) return path(p.subject);
    const QString text = uiText(source);
    switch (p.code) {
        case C::System:
        case C::AppendCopy:
            // Both strings go into one arg call on purpose: it replaces in a single pass, so a
            // file named "a%2.bin" keeps its name. Chained calls would put the system's words
            // inside it.
            return text.arg(path(p.subject), systemWords(p.sysError));
        case C::SpoolUnmade:
        case C::SpoolUnwritable:
        case C::SpoolUnreadable:
            // These texts have no place for a path, so %1 is the system's message here.
            return text.arg(systemWords(p.sysError));
        case C::FramesOverLimit:
        case C::StreamOverLimit:
            return text.arg(path(p.subject), number(p.amount), number(p.limit));
        case C::StreamFrameTooLarge:
            // The limit comes first in this sentence: with a limit of 4096 and a frame of 5000, %1
            // is 4096 and %2 is 5000.
            return text.arg(number(p.limit), number(p.amount));
        case C::StreamTooManyFrames:
            return text.arg(path(p.subject), number(p.limit));
        case C::ClashIsRead:
        case C::ClashWrittenTwice:
            // Standard input has no path to show, so %4 is filled with nothing; it must still be
            // passed, or "%4" would stay in the sentence.
            return text.arg(roleWindowText(p.role), path(p.subject), roleWindowText(p.otherRole),
                            p.otherRole == FileRole::StandardInput ? QString() : path(p.where));
        case C::ClashNotOurs:
        case C::ClashLinkLoop:
            // The other file plays no part in these two sentences, so otherRole and where are not
            // read.
            return text.arg(roleWindowText(p.role), path(p.subject));
        case C::NotAStream:
        case C::FrameRefused:
        case C::StreamPutRefused:
            // Returned without arg, since these texts have no placeholder and Qt logs a warning
            // for an argument it cannot place.
            return text;
        case C::StreamDeclaresTooMuch:
            // amount is the total, and the size of one frame is worked out from it: 1,024,000
            // bytes in 1,000 frames gives 1,024. A count of 0 shows 0 instead of dividing by it.
            return text.arg(number(p.count), number(p.count == 0 ? 0 : p.amount / p.count),
                            number(p.amount), number(p.limit));
        case C::StreamTruncated:
        case C::StreamCorrupt:
            // at is printed as it stands, with no 1 added, so it must already be the number the
            // reader is meant to see.
            return text.arg(number(p.at), number(p.count));
        case C::PictureTooLarge:
            // The width becomes a double before the multiplication, so a large product cannot
            // overflow an integer: 12000 x 9000 shows as 108.0. The limit is divided as a whole
            // number, so 100,000,000 shows as 100 and any remainder is dropped.
            return text.arg(path(p.subject), number(p.width), number(p.height),
                            QString::number(double(p.width) * p.height / 1e6, 'f', 1),
                            number(p.limit / 1'000'000));
        case C::DataTooLarge:
            // Shifting by 20 divides by 1,048,576 and drops the remainder: 67,108,864 bytes shows
            // as 64 MB.
            return text.arg(path(p.subject), number(p.limit >> 20));
        case C::DataNoSuchArray:
            return text.arg(path(p.subject), path(p.where));
        default:
            // Fits texts with %1 alone; a text that also had %2 would reach the window with "%2"
            // still in it.
            return text.arg(path(p.subject));
    }
}
