/*
 * Values pass between program variables and Qt widgets through QtControls, and these tests check
 * that exchange together with the date and serial fields and the forms built from them. SetSaving
 * chooses the direction: after false, calls such as Text, ListText and Radio write the variable
 * into the widget, and after true they read the widget into the variable. The direction stays
 * until it is set again, so it must be right before each exchange. The list tests share one combo
 * box filled by their fixture, while the others build their own pickers and forms. The last part
 * walks Qt's focus chain to compare the Tab order with the expected one.
 */
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "gui/CertificateForm.h"
#include "gui/CvcaForm.h"
#include "gui/DatePicker.h"
#include "gui/LinkForm.h"
#include "gui/QtControls.h"
#include "gui/SerialEdit.h"
#include "issuing/frontend/ControlIds.h"

namespace {

constexpr int ListId = 1;

QStringList Items(const QComboBox& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

class ListTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_controls.Add(ListId, &m_list);
        // The items are given unsorted; once sorted, 224 has index 0, ASN1 C 1, Brainpool A 2 and
        // brainpool B 3, the numbers the selection table uses.
        m_controls.ResetList(ListId, {"brainpool B", "ASN1 C", "Brainpool A", "224"});
    }
    // The text is taken by value to give ListText a variable of its own, as the same call also
    // serves for reading.
    void Write(std::string text)
    {
        m_controls.SetSaving(false);
        m_controls.ListText(ListId, text);
    }
    std::string Read()
    {
        // The starting text shows up in the result if ListText stores nothing; a list without a
        // selection must store an empty text instead.
        std::string text = "unchanged";
        m_controls.SetSaving(true);
        m_controls.ListText(ListId, text);
        return text;
    }

    // The list is declared before m_controls, which holds a pointer to it, and so is destroyed
    // after it.
    QComboBox m_list;
    QtControls m_controls;
};

TEST_F(ListTest, ItemsAreSortedWithoutRegardToCase)
{
    EXPECT_EQ(Items(m_list), QStringList({"224", "ASN1 C", "Brainpool A", "brainpool B"}));
    // A QComboBox selects its first item by itself when an empty list is filled, so ResetList has
    // to end with nothing selected.
    EXPECT_EQ(m_list.currentIndex(), -1);
}

TEST_F(ListTest, WritingSelectsTheFirstItemThatBeginsWithTheText)
{
    // BRAINPOOL fits items 2 and 3 and takes the first, while "brainpool b" fits only item 3. An
    // empty text selects nothing, although every item begins with it.
    const struct {
        const char* written;
        int selected;
        const char* read;
    } rows[] = {
        {"BRAINPOOL", 2, "Brainpool A"},
        {"brainpool b", 3, "brainpool B"},
        {"22", 0, "224"},
        {"Brainpool Z", -1, ""},
        {"", -1, ""},
    };
    for (const auto& row : rows) {
        // Index 1 is the expected result of no row, so a write that leaves the selection alone
        // fails in each of them, including those that expect -1.
        m_list.setCurrentIndex(1);
        Write(row.written);
        EXPECT_EQ(m_list.currentIndex(), row.selected) << row.written;
        EXPECT_EQ(Read(), row.read) << row.written;
    }
}

TEST_F(ListTest, AnAddedItemTakesItsSortedPlaceAndKeepsTheSelection)
{
    // This selects ASN1 C at index 1. Adding "1" in front moves it to index 2, so the selection
    // must follow the item and not the number.
    Write("ASN1");
    m_controls.AddListItem(ListId, "U. Kurve L\xC3\xA4nge: 256");
    m_controls.AddListItem(ListId, "1");
    EXPECT_EQ(Items(m_list), QStringList({"1", "224", "ASN1 C", "Brainpool A", "brainpool B",
                                          QString::fromUtf8("U. Kurve L\xC3\xA4nge: 256")}));
    EXPECT_EQ(Read(), "ASN1 C");
}

TEST_F(ListTest, TheProgramChangingTheListIsNoChoiceOfTheOperator)
{
    int activations = 0;
    // Qt emits activated when the user chooses an item, not when the program sets the index, so
    // the count shows whether a change by the program passes for a choice.
    QObject::connect(&m_list, QOverload<int>::of(&QComboBox::activated), [&activations] { ++activations; });
    Write("224");
    m_controls.ResetList(ListId, {"x"});
    m_controls.AddListItem(ListId, "y");
    EXPECT_EQ(activations, 0);
}

TEST(DatePickerTest, ChangesOnlyTheDateAndKeepsTheTimeOfDay)
{
    DatePicker picker;
    const QDateTime stamp(QDate(2025, 3, 5), QTime(13, 45, 10), Qt::LocalTime);
    picker.SetTimestamp(stamp.toSecsSinceEpoch());
    EXPECT_EQ(picker.date(), QDate(2025, 3, 5));
    EXPECT_EQ(picker.Timestamp(), stamp.toSecsSinceEpoch());

    picker.setDate(QDate(2031, 12, 24));
    // The expected stamp is built from local date and time, not by adding days of 86400 seconds,
    // so a change between summer and winter time does not shift the hour.
    EXPECT_EQ(picker.Timestamp(), QDateTime(QDate(2031, 12, 24), QTime(13, 45, 10), Qt::LocalTime).toSecsSinceEpoch());
    EXPECT_TRUE(picker.calendarPopup());
    EXPECT_TRUE(picker.displayFormat().contains("yyyy"));
}

TEST(DatePickerTest, OnlyTheYears2000To2099CanBeChosen)
{
    DatePicker picker;
    picker.setDate(QDate(1999, 12, 31));
    EXPECT_EQ(picker.date(), QDate(2000, 1, 1));
    picker.setDate(QDate(2100, 1, 1));
    EXPECT_EQ(picker.date(), QDate(2099, 12, 31));

    // A stamp outside the years shows, and then reads back as, the nearest allowed day.
    picker.SetTimestamp(0);
    EXPECT_EQ(picker.date(), QDate(2000, 1, 1));
    // The stamp itself moves into the allowed years: the 1970 value given is not kept behind the
    // date shown.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(picker.Timestamp(), Qt::LocalTime).date(), QDate(2000, 1, 1));
    picker.SetTimestamp(QDateTime(QDate(2150, 6, 1), QTime(8, 0), Qt::LocalTime).toSecsSinceEpoch());
    EXPECT_EQ(picker.date(), QDate(2099, 12, 31));
    // QDateTime counts milliseconds in 64 bits, which cannot hold this many seconds. The result is
    // the first allowed day, not the last as for 2150.
    picker.SetTimestamp(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(picker.date(), QDate(2000, 1, 1));
}

TEST(SerialEditTest, TakesDigitsOnlyUpTo32Bits)
{
    SerialEdit serial;
    // The letter, the space and the minus sign are dropped, which leaves 123.
    QTest::keyClicks(&serial, "1a2 -3");
    EXPECT_EQ(serial.Text(), "123");

    serial.SetText("");
    // The first ten digits make 4294967295, the largest 32-bit number; the eleventh would exceed
    // it and is refused. A step up from there stays at the limit and does not wrap to 0.
    QTest::keyClicks(&serial, "42949672950");
    EXPECT_EQ(serial.Text(), "4294967295");
    serial.stepBy(1);
    EXPECT_EQ(serial.Text(), "4294967295");

    // An empty field stays possible, so that reading it can say that no number was given.
    serial.SetText("");
    EXPECT_EQ(serial.Text(), "");
    // An empty field steps as if from 0, and 0 is the lower end, so a step down gives 0.
    serial.stepBy(-1);
    EXPECT_EQ(serial.Text(), "0");
    serial.stepBy(3);
    EXPECT_EQ(serial.Text(), "3");
    QTest::keyClick(&serial, Qt::Key_Up);
    EXPECT_EQ(serial.Text(), "4");

    // A serial with leading zeros keeps its length when stepped.
    serial.SetText("00009");
    // The five digits of 00009 become 00010, not 10.
    serial.stepBy(1);
    EXPECT_EQ(serial.Text(), "00010");
}

TEST(FormsTest, EveryControlOfTheBindingsIsThereWithItsKind)
{
    CvcaForm cvca;
    LinkForm link;
    CertificateForm dv(CertificateForm::Dv);
    CertificateForm is(CertificateForm::Is);

    // A missing control ends only this call of the lambda, before the null pointer is used; the
    // test goes on with the next group. The kind is compared by class name, and derived classes
    // pass too.
    const auto expectKind = [](const PageForm& form, std::initializer_list<int> ids, const char* kind) {
        for (const int id : ids) {
            QWidget* control = form.Control(id);
            ASSERT_NE(control, nullptr) << kind << " " << id;
            EXPECT_TRUE(control->inherits(kind)) << id << " is a " << control->metaObject()->className();
        }
    };
    const auto common = {IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE};
    for (const PageForm* form : {static_cast<PageForm*>(&cvca), static_cast<PageForm*>(&link),
                                 static_cast<PageForm*>(&dv), static_cast<PageForm*>(&is)}) {
        expectKind(*form, common, "DatePicker");
        expectKind(*form, {IDC_COUNTRY}, "QComboBox");
        expectKind(*form, {IDC_MNEMONIC}, "QLineEdit");
        expectKind(*form, {IDC_SERIAL, IDC_SERIAL_SPIN}, "SerialEdit");
        expectKind(*form, {IDC_ACCESS_DG3, IDC_ACCESS_DG4}, "QCheckBox");
        expectKind(*form, {IDC_GENERATE}, "QPushButton");
    }
    expectKind(cvca, {IDC_ALGORITHM, IDC_KEY_SIZE}, "QComboBox");
    expectKind(cvca, {IDC_PRIVATE_KEY_PATH}, "QLineEdit");
    expectKind(cvca, {IDC_IMPORT_CVCA_CERT, IDC_IMPORT_PRIVATE_KEY}, "QPushButton");
    expectKind(link, {IDC_NEW_ALGORITHM, IDC_KEY_SIZE}, "QComboBox");
    const auto statics = {IDC_ISSUER_ALGORITHM, IDC_ISSUER_KEY_SIZE, IDC_CAR, IDC_ISSUER_EFFECTIVE,
                          IDC_ISSUER_EXPIRY,    IDC_ISSUER_KEY_FILE};
    for (const PageForm* form : {static_cast<PageForm*>(&link), static_cast<PageForm*>(&dv),
                                 static_cast<PageForm*>(&is)})
        expectKind(*form, statics, "QLabel");
    expectKind(dv, {IDC_DOMESTIC_DV, IDC_FOREIGN_DV}, "QRadioButton");
    expectKind(dv, {IDC_DV_REQUEST, IDC_DV_FROM_REQUEST, IDC_IMPORT_DV_CERT, IDC_DV_IMPORT_KEY}, "QPushButton");
    expectKind(is, {IDC_IS_REQUEST, IDC_IS_FROM_REQUEST, IDC_IMPORT_IS_CERT, IDC_IS_IMPORT_KEY}, "QPushButton");
    // Control returns null for an id its form does not have, so callers must check ids that are
    // not common to the forms.
    EXPECT_EQ(is.Control(IDC_DOMESTIC_DV), nullptr);

    EXPECT_TRUE(cvca.ControlAs<QLineEdit>(IDC_PRIVATE_KEY_PATH)->isReadOnly());
    // The mnemonic is refused with its limit when too long, never cut while typed.
    EXPECT_EQ(cvca.ControlAs<QLineEdit>(IDC_MNEMONIC)->maxLength(), QLineEdit().maxLength());
}

TEST(FormsTest, TextsFromReceivedFilesAreShownAsPlainText)
{
    CertificateForm dv(CertificateForm::Dv);
    std::string car = "<b>DE</b>X<br>1";
    dv.Controls().SetSaving(false);
    dv.Controls().Text(IDC_CAR, car);
    auto* label = dv.ControlAs<QLabel>(IDC_CAR);
    EXPECT_EQ(label->text(), "<b>DE</b>X<br>1");
    // QLabel::text() returns the markup unchanged in whatever format it is displayed, so the check
    // above cannot show how it is drawn. With the default format Qt would guess from the tags and
    // render them.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// A holder reference from a received file need not be UTF-8: it is shown as Windows-1252
// and reads back byte for byte, so a certificate issued under it still names its issuer.
TEST(FormsTest, TextsThatAreNotUtf8ReadBackAsTheyCame)
{
    CertificateForm dv(CertificateForm::Dv);
    QtControls& controls = dv.Controls();
    // In the first row E9 would begin a three-byte UTF-8 character, but the "1" cannot continue
    // it, so the bytes are taken as Windows-1252. The literals are split because the digit 1 would
    // otherwise become part of the hex escape.
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"DECA\xE9\x80" "1", QString::fromUtf8("DECA\u00E9\u20AC1")}, // Windows-1252
        {"DECA\xC3\xA9" "1", QString::fromUtf8("DECA\u00E91")},        // UTF-8
    };
    for (const auto& c : cases) {
        std::string text = c.bytes;
        controls.SetSaving(false);
        controls.Text(IDC_CAR, text);
        controls.Text(IDC_MNEMONIC, text);
        EXPECT_EQ(dv.ControlAs<QLabel>(IDC_CAR)->text(), c.shown);
        // Both variables start empty, so the bytes compared must come from the label and the edit
        // field.
        std::string car, mnemonic;
        controls.SetSaving(true);
        controls.Text(IDC_CAR, car);
        controls.Text(IDC_MNEMONIC, mnemonic);
        EXPECT_EQ(car, c.bytes);
        EXPECT_EQ(mnemonic, c.bytes);
    }
    // What the operator types is taken as typed.
    dv.ControlAs<QLineEdit>(IDC_MNEMONIC)->setText(QString::fromUtf8("M\u00FCNCHEN"));
    std::string mnemonic;
    controls.Text(IDC_MNEMONIC, mnemonic);
    EXPECT_EQ(mnemonic, "M\xC3\xBCNCHEN");
}

TEST(FormsTest, RadioButtonsExchangeTheIndexOfTheChosenOne)
{
    CertificateForm dv(CertificateForm::Dv);
    QtControls& controls = dv.Controls();
    int kind = 1;
    controls.SetSaving(false);
    // The group is addressed by the id of its first button: index 0 is IDC_DOMESTIC_DV and index 1
    // IDC_FOREIGN_DV.
    controls.Radio(IDC_DOMESTIC_DV, kind);
    EXPECT_TRUE(dv.ControlAs<QRadioButton>(IDC_FOREIGN_DV)->isChecked());
    EXPECT_FALSE(dv.ControlAs<QRadioButton>(IDC_DOMESTIC_DV)->isChecked());
    dv.ControlAs<QRadioButton>(IDC_DOMESTIC_DV)->click();
    controls.SetSaving(true);
    controls.Radio(IDC_DOMESTIC_DV, kind);
    EXPECT_EQ(kind, 0);
}

} // namespace

namespace {

// The control ids in the order the Tab key visits them, starting at the first one.
std::vector<int> TabOrder(const PageForm& form, int firstId, const std::vector<int>& ids)
{
    std::vector<int> order;
    QWidget* start = form.Control(firstId);
    QWidget* widget = start;
    // The focus chain is a ring, so the walk ends on coming back to the start. The condition is
    // tested last because it would already stop the walk at the first widget. The form must have
    // firstId, as a null start would be dereferenced.
    do {
        // The chain also runs through labels and other widgets that take no Tab focus. Only listed
        // ids are recorded, so an extra Tab stop missing from ids goes unnoticed.
        for (const int id : ids)
            if (form.Control(id) == widget && (widget->focusPolicy() & Qt::TabFocus) &&
                std::find(order.begin(), order.end(), id) == order.end())
                order.push_back(id);
        widget = widget->nextInFocusChain();
    } while (widget != start);
    return order;
}

TEST(FormsTest, TheTabKeyFollowsTheFormsReadingOrder)
{
    const std::vector<int> cvcaOrder = {IDC_ALGORITHM,       IDC_KEY_SIZE,          IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE,
                                        IDC_COUNTRY,         IDC_MNEMONIC,          IDC_SERIAL,         IDC_ACCESS_DG3,
                                        IDC_ACCESS_DG4,      IDC_IMPORT_PRIVATE_KEY,
                                        IDC_IMPORT_CVCA_CERT, IDC_GENERATE};
    CvcaForm cvca;
    // The same vector gives the ids to look for and the order expected, so a control that is
    // missing, out of place or no Tab stop makes the two differ.
    EXPECT_EQ(TabOrder(cvca, IDC_ALGORITHM, cvcaOrder), cvcaOrder);
    // The read-only key path is no Tab stop.
    EXPECT_FALSE(cvca.Control(IDC_PRIVATE_KEY_PATH)->focusPolicy() & Qt::TabFocus);

    const std::vector<int> dvOrder = {IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_COUNTRY,     IDC_MNEMONIC,
                                      IDC_SERIAL,         IDC_ACCESS_DG3,  IDC_ACCESS_DG4,  IDC_DOMESTIC_DV,
                                      IDC_FOREIGN_DV,     IDC_GENERATE,    IDC_DV_REQUEST,  IDC_DV_FROM_REQUEST,
                                      IDC_IMPORT_DV_CERT, IDC_DV_IMPORT_KEY};
    CertificateForm dv(CertificateForm::Dv);
    EXPECT_EQ(TabOrder(dv, IDC_EFFECTIVE_DATE, dvOrder), dvOrder);
}

} // namespace
