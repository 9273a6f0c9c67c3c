// Moving values between the settings record and the window's controls.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <charconv>
#include <cmath>
#include <variant>

#include "core/algorithms.h"
#include "core/output_form.h"
#include "ui/data_exchange.h"
#include "ui/main_window.h"
#include "core/settings_text.h"
#include "ui/ui_texts.h"

namespace {

// A field of the record, or of the output params inside it.
template <class T>
class Member {
public:
    // Left implicit on purpose of the table: rows such as TextField{&WindowSettings::sourcePath}
    // copy-initialise their member from a bare pointer, which an explicit constructor would
    // reject.
    Member(T WindowSettings::*direct) : direct_(direct) {}
    // The first argument only picks this overload and is not stored; of() reaches the value
    // through s.params whichever pointer is passed.
    Member(OutputParams WindowSettings::*, T OutputParams::*inParams) : inParams_(inParams) {}
    // Each constructor sets one pointer and leaves the other null, so a null direct_ means the
    // value sits in the output params. The result refers into s itself, which lets the same
    // binding serve reading and writing.
    T& of(WindowSettings& s) const { return direct_ ? s.*direct_ : s.params.*inParams_; }

private:
    T WindowSettings::*direct_ = nullptr;
    T OutputParams::*inParams_ = nullptr;
};

// The text is copied as typed, without parsing, so reading such a field cannot stop the exchange.
// The times, the gray level and the threshold are held this way.
struct TextField {
    Member<std::string> member;
};
struct UnsignedField {
    Member<uint32_t> member;
};
struct DoubleField {
    Member<double> member;
};
// A rate as probed may carry more digits than its field shows: the field
// shows three decimals, and its text read back unchanged keeps the rate.
struct RateField {
    Member<double> member;
};
struct CheckBox {
    Member<bool> member;
};

// writeControls shows this text and readControls compares against it, so both must keep using this
// one function. 25 becomes "25.000" and then "25"; 29.97 becomes "29.970" and then "29.97". The
// negated comparison also sends NaN, which is not below anything, to formatDouble.
std::string shownRate(double rate) {
    // Three decimals only where they say it: otherwise every digit.
    if (!(std::abs(rate) < 1e6)) return formatDouble(rate);
    // Independent of the process locale, as every number the window shows.
    std::string shown = fixedText(rate, 3);
    // Zeros are dropped only behind a decimal point, or "100" would shrink to "1". The point also
    // ends the loop, so the string never runs empty under back().
    if (shown.find('.') != std::string::npos) {
        while (shown.back() == '0') shown.pop_back();
        if (shown.back() == '.') shown.pop_back();
    }
    return shown;
}
// An empty tag: the group as a whole is reached through algorithms_, so a single row in the table
// stands for all its radios.
struct AlgorithmRadios {};
// The output's name: a new one brings its type, as glyphex-cli reads it.
struct OutputName {};

// checked: the radio's id, -1 when none is checked. An algorithm without a
// radio, chosen in the looks dialog, stays chosen while none is.
BinariseAlgorithm algorithmOfRadios(int checked, BinariseAlgorithm current) {
    const int index = static_cast<int>(current);
    // The index must lie past the radios yet below algorithmCount(), so a value outside the list
    // of algorithms is not carried on.
    if (checked < 0 && index >= kRadioAlgorithmCount && index < algorithmCount()) return current;
    // A radio's id equals the number of its algorithm; writeControls relies on the same match when
    // it checks the radio.
    return static_cast<BinariseAlgorithm>(checked);
}

using Field = std::variant<TextField, UnsignedField, DoubleField, RateField, CheckBox,
                           AlgorithmRadios, OutputName>;

// The alternative held in field decides the conversion both ways and the widget type that is
// assumed: the casts are static, so a CheckBox row must name a QCheckBox and a text or number row
// a QLineEdit.
struct Binding {
    DlgItem id;
    Field field;
};

// The order of the exchange: a field that does not read stops it there.
const Binding kBindings[] = {
    {DlgItem::SourcePathEdit, TextField{&WindowSettings::sourcePath}},
    {DlgItem::ModifyCheck, CheckBox{&WindowSettings::cropEnabled}},
    {DlgItem::SourceRateEdit, RateField{&WindowSettings::sourceRate}},
    {DlgItem::StartTimeEdit, TextField{&WindowSettings::startTimeText}},
    {DlgItem::EndTimeEdit, TextField{&WindowSettings::endTimeText}},
    {DlgItem::CropXEdit, UnsignedField{&WindowSettings::cropX}},
    {DlgItem::CropYEdit, UnsignedField{&WindowSettings::cropY}},
    {DlgItem::CropWidthEdit, UnsignedField{&WindowSettings::cropWidth}},
    {DlgItem::CropHeightEdit, UnsignedField{&WindowSettings::cropHeight}},
    {DlgItem::OutputPathEdit, OutputName{}},
    {DlgItem::AppendCheck, CheckBox{&WindowSettings::append}},
    {DlgItem::OutputRateEdit, DoubleField{&WindowSettings::outputRate}},
    {DlgItem::OutWidthEdit, UnsignedField{{&WindowSettings::params, &OutputParams::outWidth}}},
    {DlgItem::OutHeightEdit, UnsignedField{{&WindowSettings::params, &OutputParams::outHeight}}},
    {DlgItem::RuleCodeEdit, TextField{&WindowSettings::ruleCodeText}},
    {DlgItem::GrayEdit, TextField{&WindowSettings::grayText}},
    {DlgItem::ThresholdEdit, TextField{&WindowSettings::thresholdText}},
    {DlgItem::ShowInputCheck, CheckBox{&WindowSettings::showInput}},
    {DlgItem::ShowOutputCheck, CheckBox{&WindowSettings::showOutput}},
    {DlgItem::InputEveryTenthCheck, CheckBox{&WindowSettings::inputEveryTenth}},
    {DlgItem::OutputEveryTenthCheck, CheckBox{&WindowSettings::outputEveryTenth}},
    {DlgItem::AutoFitInputCheck, CheckBox{&WindowSettings::autoFitInput}},
    {DlgItem::FillInputCheck, CheckBox{&WindowSettings::fillInput}},
    {DlgItem::AutoFitOutputCheck, CheckBox{&WindowSettings::autoFitOutput}},
    {DlgItem::FillOutputCheck, CheckBox{&WindowSettings::fillOutput}},
    {DlgItem::FourDirectionRadio, AlgorithmRadios{}},
    {DlgItem::InvertCheck, CheckBox{{&WindowSettings::params, &OutputParams::invert}}},
};

// Merges the lambdas into one visitor. There is no catch-all, so a new Field alternative fails to
// compile until both visits handle it. Without a deduction guide, the types come from C++20
// aggregate deduction.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Equal text is left alone because QLineEdit::setText drops the selection and the undo history and
// moves the cursor, which would disturb someone typing.
void setTextIfChanged(QWidget* w, const std::string& text) {
    auto* edit = static_cast<QLineEdit*>(w);
    const QString t = QString::fromStdString(text);
    if (edit->text() == t) return;
    edit->setText(t);
    // Like a native edit given a new text, show it from its start.
    edit->setCursorPosition(0);
}

std::string textOf(QWidget* w) { return static_cast<QLineEdit*>(w)->text().toStdString(); }

// Holds the exchange flag for the lifetime of one readControls / writeControls.
class Exchanging {
public:
    // A count rather than a bool: if one exchange runs inside another, it goes 1, 2, 1, and stays
    // above zero until the outer one ends.
    explicit Exchanging(int& counter) : counter_(counter) { ++counter_; }
    ~Exchanging() { --counter_; }

private:
    int& counter_;
};

}  // namespace

// Returns false at the first field that does not parse. Nothing is rolled back: with a bad
// CropYEdit, cropX is already new while cropY, cropWidth and all later rows keep their old values.
bool MainWindow::readControls() {
    Exchanging guard(exchanging_);
    for (const Binding& b : kBindings) {
        QWidget* w = control(b.id);
        // A handler can only return from its own lambda, so it reports through this pointer, which
        // is both the flag and the message to show.
        const char* failure = nullptr;
        std::visit(Overloaded{
                       [&](const TextField& f) { f.member.of(settings_) = textOf(w); },
                       [&](const OutputName&) { nameOutput(settings_, textOf(w)); },
                       [&](const UnsignedField& f) {
                           // The value is stored only after it parsed, so a rejected text leaves
                           // the record's number as it was.
                           if (const auto v = parseUnsigned(textOf(w))) {
                               f.member.of(settings_) = *v;
                           } else {
                               failure = kNeedUnsignedMessage;
                           }
                       },
                       [&](const DoubleField& f) {
                           if (const auto v = parseDouble(textOf(w))) {
                               f.member.of(settings_) = *v;
                           } else {
                               failure = kNeedNumberMessage;
                           }
                       },
                       [&](const RateField& f) {
                           double& rate = f.member.of(settings_);
                           const std::string text = textOf(w);
                           // Must come before parsing: a rate of 23.976023976 shows as "23.976",
                           // and parsing that would cut the record to three decimals. The return
                           // leaves just this lambda with failure still null, so the loop goes on
                           // to the next row.
                           if (text == shownRate(rate)) return;
                           if (const auto v = parseDouble(text)) {
                               rate = *v;
                           } else {
                               failure = kNeedNumberMessage;
                           }
                       },
                       [&](const CheckBox& f) {
                           f.member.of(settings_) = static_cast<QCheckBox*>(w)->isChecked();
                       },
                       [&](const AlgorithmRadios&) {
                           settings_.algorithm =
                               algorithmOfRadios(algorithms_->checkedId(), settings_.algorithm);
                       },
                   },
                   b.field);
        // Only the three number handlers set failure, and their rows are line edits, so the cast
        // below holds. The guard is still alive here, so exchanging_ stays raised during the
        // message and the focus change.
        if (failure) {
            showMessage(uiText(failure), QMessageBox::Warning);
            auto* edit = static_cast<QLineEdit*>(w);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

// Setting text or a check state emits Qt's change signals at once, so a directly connected slot
// runs while exchanging_ is above zero. Whatever was typed but not yet read is overwritten from
// the record.
void MainWindow::writeControls() {
    Exchanging guard(exchanging_);
    for (const Binding& b : kBindings) {
        QWidget* w = control(b.id);
        std::visit(Overloaded{
                       [&](const TextField& f) { setTextIfChanged(w, f.member.of(settings_)); },
                       [&](const OutputName&) { setTextIfChanged(w, settings_.outputPath); },
                       [&](const UnsignedField& f) {
                           setTextIfChanged(w, std::to_string(f.member.of(settings_)));
                       },
                       [&](const DoubleField& f) {
                           setTextIfChanged(w, formatDouble(f.member.of(settings_)));
                       },
                       [&](const RateField& f) {
                           // Any other format here would no longer match the comparison in
                           // readControls, and an untouched field would then replace the exact
                           // rate.
                           setTextIfChanged(w, shownRate(f.member.of(settings_)));
                       },
                       [&](const CheckBox& f) {
                           static_cast<QCheckBox*>(w)->setChecked(f.member.of(settings_));
                       },
                       [&](const AlgorithmRadios&) {
                           const int index = static_cast<int>(settings_.algorithm);
                           // An exclusive group cannot clear its last checked button.
                           algorithms_->setExclusive(false);
                           // When the algorithm has no radio, no id matches and every button ends
                           // up unchecked; algorithmOfRadios then keeps that algorithm on the next
                           // read.
                           for (QAbstractButton* radio : algorithms_->buttons()) {
                               radio->setChecked(algorithms_->id(radio) == index);
                           }
                           // Exclusive again, so that a user's click on one radio clears the
                           // others.
                           algorithms_->setExclusive(true);
                       },
                   },
                   b.field);
    }
}
