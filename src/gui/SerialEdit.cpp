/*
 * Keeps the text of a spin box to digits that fit an unsigned 32-bit number, with the line edit as
 * the only store of the value. Typed text is judged by validate; the arrows go through stepEnabled
 * and stepBy, which read the text as a number and write the result back as text. Both ways end in
 * the line edit, whose change signal is passed on as TextChanged.
 */
#include "gui/SerialEdit.h"

#include <QLineEdit>

#include <cstdint>
#include <limits>

namespace {

constexpr qint64 MaxSerial = std::numeric_limits<std::uint32_t>::max();

// The value of the field; an empty field counts as 0 for the arrows.
qint64 ValueOf(const QString& text)
{
    return text.isEmpty() ? 0 : text.toLongLong();
}

} // namespace

SerialEdit::SerialEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SerialEdit::TextChanged);
}

QString SerialEdit::Text() const
{
    return lineEdit()->text();
}

void SerialEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

QValidator::State SerialEdit::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return QValidator::Acceptable;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    // The largest value, 4294967295, has 10 digits, so longer text is refused before it is
    // converted. 4294967296 has 10 digits too and fails the comparison below.
    if (input.size() > 10)
        return QValidator::Invalid;
    return input.toLongLong() <= MaxSerial ? QValidator::Acceptable : QValidator::Invalid;
}

void SerialEdit::fixup(QString&) const
{
}

void SerialEdit::stepBy(int steps)
{
    // A serial written with leading zeros keeps its length.
    const QString text = Text();
    // "0099" stepped up gives 4 digits here and becomes "0100"; "99" gives 0, which pads nothing,
    // and becomes "100".
    const int digits = text.startsWith(QLatin1Char('0')) ? text.size() : 0;
    const qint64 value = qBound<qint64>(0, ValueOf(text) + steps, MaxSerial);
    SetText(QString::number(value).rightJustified(digits, QLatin1Char('0')));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SerialEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const qint64 value = ValueOf(Text());
    StepEnabled enabled = StepNone;
    if (value < MaxSerial)
        enabled |= StepUpEnabled;
    if (value > 0)
        enabled |= StepDownEnabled;
    return enabled;
}
