/*
 * Maps control ids to the widgets of a form and moves values between them and the page logic,
 * converting bytes to QString on the way. WriteText leaves the original bytes on the widget as a
 * property; for edits and labels ReadText gives them back as long as the same text is still shown.
 * Changes the program makes to lists run with the list's signals blocked, while this class does
 * not block those of the other controls. The widgets are only referred to here, not deleted.
 */
#include "gui/QtControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "gui/ArrowCursor.h"
#include "gui/DatePicker.h"
#include "gui/SerialEdit.h"
#include "issuing/frontend/ControlValues.h"
#include "text/Windows1252.h"
#include "issuing/display/StringTable.h"

namespace {

// The bytes a text control was last given, so that a text from a received file that is
// not UTF-8 reads back byte for byte as long as the operator leaves it alone.
constexpr char WrittenBytes[] = "kestrumWrittenBytes";
constexpr char ShowsDate[] = "kestrumShowsDate";

// "dd.mm.yy" (years 2000 to 2099, as certificates hold them) in the pickers' format;
// any other text as it is.
QString PickerDate(const QString& text)
{
    // Qt reads two year digits as 19yy, hence the hundred years: "05.03.26" parses as 5 March 1926
    // and is shown as 5 March 2026.
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yy"));
    return date.isValid() ? date.addYears(100).toString(DatePicker::DisplayFormat()) : text;
}

} // namespace

void QtControls::Add(int id, QWidget* widget)
{
    m_widgets[id] = widget;
}

void QtControls::ShowAsDate(QWidget* label)
{
    label->setProperty(ShowsDate, true);
}

void QtControls::AddRadioGroup(int firstId, std::vector<QRadioButton*> buttons)
{
    m_radioGroups[firstId] = std::move(buttons);
}

QWidget* QtControls::Widget(int id) const
{
    const auto entry = m_widgets.find(id);
    return entry == m_widgets.end() ? nullptr : entry->second;
}

// Labels and plain push buttons add nothing. A list adds index and text together, such as 2DE, so
// other items refilled under the same index still count as a change.
QStringList QtControls::Values() const
{
    QStringList values;
    for (const auto& [id, widget] : m_widgets) {
        if (auto* edit = qobject_cast<const QLineEdit*>(widget))
            values << edit->text();
        else if (auto* serial = qobject_cast<const SerialEdit*>(widget))
            values << serial->Text();
        else if (auto* list = qobject_cast<const QComboBox*>(widget))
            values << QString::number(list->currentIndex()) + list->currentText();
        else if (auto* button = qobject_cast<const QAbstractButton*>(widget); button != nullptr && button->isCheckable())
            values << QString::number(button->isChecked());
        else if (auto* date = qobject_cast<const DatePicker*>(widget))
            values << QString::number(date->Timestamp());
    }
    return values;
}

QString QtControls::ToQt(const std::string& text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder knows of errors only after this conversion. One bad sequence is enough to have
    // the whole text decoded again as Windows-1252, not just the bytes concerned.
    QString shown = utf8(QByteArray::fromStdString(text));
    // Texts from received files are 8-bit and need not be UTF-8: those are Windows-1252.
    if (utf8.hasError())
        shown = QString::fromStdString(halvern::Windows1252ToUtf8(text));
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

std::string QtControls::FromQt(const QWidget& widget, const QString& shown)
{
    const QVariant written = widget.property(WrittenBytes);
    if (written.isValid()) {
        const std::string bytes = written.toByteArray().toStdString();
        // Converting the stored bytes again tells whether the text is unchanged: "a\r\nb" is shown
        // with a plain line break, still matches, and goes back with its "\r\n".
        if (ToQt(bytes) == shown)
            return bytes;
    }
    return shown.toStdString();
}

template <typename T>
T* QtControls::Get(int id) const
{
    // The cast yields null for an unknown id as well as for a widget of another kind, so both end
    // in the exception.
    T* widget = qobject_cast<T*>(Widget(id));
    if (widget == nullptr)
        throw std::logic_error("the form has no control " + std::to_string(id) + " of this kind");
    return widget;
}

QComboBox* QtControls::List(int id) const
{
    return Get<QComboBox>(id);
}

std::vector<std::string> QtControls::Items(const QComboBox& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list.itemText(i).toStdString());
    return items;
}

void QtControls::ResetList(int id, const std::vector<std::string>& items)
{
    std::vector<std::string> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), ControlValues::ListOrder);
    ResetListInOrder(id, sorted);
}

void QtControls::ResetListInOrder(int id, const std::vector<std::string>& items)
{
    QComboBox* list = List(id);
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& item : items)
        list->addItem(QString::fromStdString(item));
    // Qt makes the first item added to an empty list current; a refilled list starts with no
    // choice instead.
    list->setCurrentIndex(-1);
}

void QtControls::AddListItem(int id, const std::string& item)
{
    QComboBox* list = List(id);
    const std::vector<std::string> items = Items(*list);
    // The binary search needs a list already in ListOrder, as ResetList leaves it, not one filled
    // in an order of its own. An equal item goes after those present.
    const auto position = std::upper_bound(items.begin(), items.end(), item, ControlValues::ListOrder);
    const QSignalBlocker blocker(list);
    list->insertItem(static_cast<int>(position - items.begin()), QString::fromStdString(item));
}

std::string QtControls::ReadText(int id)
{
    QWidget* widget = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return FromQt(*edit, edit->text());
    if (auto* serial = qobject_cast<SerialEdit*>(widget))
        return serial->Text().toStdString();
    QLabel* label = Get<QLabel>(id);
    // A date label shows another format than it was given, so the comparison in FromQt would fail;
    // the stored bytes are returned directly, empty before the first write.
    if (label->property(ShowsDate).toBool())
        return label->property(WrittenBytes).toByteArray().toStdString();
    return FromQt(*label, label->text());
}

void QtControls::WriteText(int id, const std::string& value)
{
    QWidget* widget = Widget(id);
    const QString text = ToQt(value);
    // Stored before the text is set, since setText can emit textChanged and a handler that reads
    // the control then needs the new bytes.
    widget->setProperty(WrittenBytes, QByteArray::fromStdString(value));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* serial = qobject_cast<SerialEdit*>(widget)) {
        serial->SetText(text);
    } else {
        QLabel* label = Get<QLabel>(id);
        label->setText(label->property(ShowsDate).toBool() ? PickerDate(text) : text);
    }
}

int QtControls::ReadListIndex(int id)
{
    return List(id)->currentIndex();
}

void QtControls::WriteListIndex(int id, int index)
{
    QComboBox* list = List(id);
    const QSignalBlocker blocker(list);
    // An index outside the list clears the choice: in a list of three items, 3 and -1 both give
    // -1.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

std::string QtControls::ReadListText(int id)
{
    const QComboBox* list = List(id);
    return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

void QtControls::SelectListText(int id, const std::string& prefix)
{
    QComboBox* list = List(id);
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(ControlValues::FindPrefix(Items(*list), prefix));
}

bool QtControls::ReadCheck(int id)
{
    return Get<QCheckBox>(id)->isChecked();
}

void QtControls::WriteCheck(int id, bool value)
{
    Get<QCheckBox>(id)->setChecked(value);
}

int QtControls::ReadRadio(int firstId)
{
    // The value is the button's place in the vector given to AddRadioGroup. A group that was not
    // added makes at() throw; a known one without a checked button gives -1.
    const std::vector<QRadioButton*>& group = m_radioGroups.at(firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void QtControls::WriteRadio(int firstId, int index)
{
    const std::vector<QRadioButton*>& group = m_radioGroups.at(firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i]->setChecked(static_cast<int>(i) == index);
}

std::int64_t QtControls::ReadDate(int id)
{
    return Get<DatePicker>(id)->Timestamp();
}

void QtControls::WriteDate(int id, std::int64_t timestamp)
{
    Get<DatePicker>(id)->SetTimestamp(timestamp);
}

void QtControls::Prompt(int id, const std::string& text)
{
    QWidget* control = Widget(id);
    {
        const ArrowCursor arrow;
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(LoadString(IDS_CAPTION)), ToQt(text),
                        QMessageBox::Ok, control != nullptr ? control->window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    if (control == nullptr)
        return;
    // Done after the box has closed, because the box holds the focus while it is open. Selecting
    // the content lets the operator type over it.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* serial = qobject_cast<QAbstractSpinBox*>(control))
        serial->selectAll();
}
