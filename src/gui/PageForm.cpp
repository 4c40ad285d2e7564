/*
 * Makes the widgets of a page and registers them under their control ids in m_controls, so that
 * QtControls can read and write them without knowing the layout. The Make methods also route the
 * inputs' change signals to Edited; the group methods call them and return frames that the page's
 * constructor places. A page builds its frames first and then calls SetTabOrder. HasEdits compares
 * the controls' present values with the snapshot MarkClean took.
 */
#include "gui/PageForm.h"

#include <algorithm>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "codec/TerminalRights.h"
#include "text/DisplayLanguage.h"
#include "gui/DatePicker.h"
#include "gui/SerialEdit.h"
#include "issuing/frontend/ControlIds.h"

PageForm::PageForm(QWidget* parent) : QWidget(parent)
{
}

QComboBox* PageForm::MakeList(int id)
{
    auto* list = new QComboBox(this);
    // As wide as the longest algorithm or curve name whatever the list holds now, so that
    // the window keeps its width when a list is refilled.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(id == IDC_COUNTRY ? 4 : 16);
    // The signal activated comes only from the operator's choice, currentIndexChanged from a new
    // index however it arose; QtControls blocks both while it fills or sets a list.
    connect(list, QOverload<int>::of(&QComboBox::activated), this, [this, id] { emit ListActivated(id); });
    connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PageForm::Edited);
    m_controls.Add(id, list);
    return list;
}

QLineEdit* PageForm::MakeEdit(int id)
{
    auto* edit = new QLineEdit(this);
    connect(edit, &QLineEdit::textChanged, this, &PageForm::Edited);
    m_controls.Add(id, edit);
    return edit;
}

SerialEdit* PageForm::MakeSerial(int id, int spinId)
{
    auto* serial = new SerialEdit(this);
    connect(serial, &SerialEdit::TextChanged, this, &PageForm::Edited);
    m_controls.Add(id, serial);
    m_controls.Add(spinId, serial);
    return serial;
}

DatePicker* PageForm::MakeDate(int id)
{
    auto* picker = new DatePicker(this);
    connect(picker, &QDateEdit::dateChanged, this, &PageForm::Edited);
    m_controls.Add(id, picker);
    return picker;
}

QCheckBox* PageForm::MakeCheck(int id, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    connect(check, &QCheckBox::toggled, this, &PageForm::Edited);
    m_controls.Add(id, check);
    return check;
}

QLabel* PageForm::MakeStatic(int id)
{
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long values wrap instead of widening the window.
    label->setWordWrap(true);
    // Values() passes over labels, so new text here does not count as an edit.
    m_controls.Add(id, label);
    return label;
}

QPushButton* PageForm::MakeButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    // In a QDialog, Enter typed in a field can press an auto-default button; without that the
    // operator has to press the button itself.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { emit ButtonClicked(id); });
    m_controls.Add(id, button);
    m_buttonIds.push_back(id);
    return button;
}

QRadioButton* PageForm::MakeRadio(int id, const QString& text)
{
    auto* radio = new QRadioButton(text, this);
    connect(radio, &QRadioButton::toggled, this, &PageForm::Edited);
    m_controls.Add(id, radio);
    return radio;
}

void PageForm::AddRow(QGridLayout* grid, int row, const QString& label, QWidget* field)
{
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
}

QGroupBox* PageForm::Group(const QString& title, QLayout* layout)
{
    auto* group = new QGroupBox(title);
    // Installing the layout moves its widgets from the page into the group, which has no parent
    // itself until the page's layout takes it.
    group->setLayout(layout);
    return group;
}

QGroupBox* PageForm::HolderReferenceGroup()
{
    auto* grid = new QGridLayout;
    AddRow(grid, 0, tr("C&ountry"), MakeList(IDC_COUNTRY));
    // No length limit: a mnemonic too long is refused with its length when it is used.
    QLineEdit* mnemonic = MakeEdit(IDC_MNEMONIC);
    AddRow(grid, 1, tr("&Mnemonic ID"), mnemonic);
    AddRow(grid, 2, tr("&Serial number"), MakeSerial(IDC_SERIAL, IDC_SERIAL_SPIN));
    QLineEdit* token = MakeEdit(IDC_KEY_TOKEN);
    token->setPlaceholderText(tr("empty: private key file"));
    token->setToolTip(tr("The label of the PKCS#11 token that makes and keeps the new key (its label is the holder "
                         "reference), or a whole pkcs11: URI"));
    AddRow(grid, 3, tr("New key on &token"), token);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    return Group(tr("Certificate Holder Reference"), grid);
}

QGroupBox* PageForm::AuthorizationGroup(const std::vector<QWidget*>& extra)
{
    auto* grid = new QGridLayout;
    QCheckBox* dg3 = MakeCheck(IDC_ACCESS_DG3, tr("Data Group &3"));
    QCheckBox* dg4 = MakeCheck(IDC_ACCESS_DG4, tr("Data Group &4"));
    grid->addWidget(dg3, 0, 0);
    grid->addWidget(dg4, 0, 1);
    // Only widgets entered in this map follow the terminal type; the extra ones are left out and
    // stay as the caller made them.
    m_typeWidgets[TerminalType::InspectionSystem] = {dg3, dg4};
    int column = 0;
    for (QWidget* widget : extra)
        grid->addWidget(widget, 1, column++);
    for (const TerminalType type : {TerminalType::AuthenticationTerminal, TerminalType::SignatureTerminal}) {
        QWidget* panel = RightsPanel(type);
        // Both panels share one cell, since at most one of them is shown at a time.
        grid->addWidget(panel, 2, 0, 1, 3);
        m_typeWidgets[type] = {panel};
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    QGroupBox* group = Group(tr("Certificate Holder Authorization"), grid);
    // The qualified name bypasses virtual dispatch: this runs while a page's constructor is still
    // at work, when an override could touch members not yet set. The map must be complete by now,
    // or a panel left out would stay visible.
    PageForm::ShowTerminalType(TerminalType::InspectionSystem);
    return group;
}

// A page without an authorization group has an empty map and nothing to change. Hiding a box
// leaves its check mark and its part in Values() as they are.
void PageForm::ShowTerminalType(TerminalType type)
{
    for (const auto& [shown, widgets] : m_typeWidgets) {
        for (QWidget* widget : widgets)
            widget->setVisible(shown == type);
    }
}

QWidget* PageForm::RightsPanel(TerminalType type)
{
    // The frames, how many columns their boxes take and where they stand: functions beside
    // write access, read access below both, so that the page stays narrow enough for a small
    // screen.
    const struct {
        RightGroup group;
        const char* title;
        int columns;
        int row;
        int column;
        int columnSpan;
    } frames[] = {
        {RightGroup::Functions, QT_TR_NOOP("Functions"), 2, 0, 0, 1},
        {RightGroup::Write, QT_TR_NOOP("Write access"), 1, 0, 1, 1},
        {RightGroup::Read, QT_TR_NOOP("Read access"), 3, 1, 0, 2},
    };
    auto* panel = new QWidget(this);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::vector<TerminalRight> rights = RightsOf(type);
    for (const auto& frame : frames) {
        std::vector<TerminalRight> members;
        std::copy_if(rights.begin(), rights.end(), std::back_inserter(members),
                     [&frame](const TerminalRight& right) { return right.group == frame.group; });
        if (members.empty())
            continue;
        auto* grid = new QGridLayout;
        for (std::size_t index = 0; index < members.size(); ++index) {
            const TerminalRight& right = members[index];
            QCheckBox* box = MakeCheck(RightControlId(type, right.bit), QString::fromStdString(Translate(right.text)));
            box->setToolTip(QStringLiteral("--") + QString::fromUtf8(right.option));
            const int position = static_cast<int>(index);
            // Fills row by row: with three columns, index 4 goes to row 4 / 3 = 1 and column 4 % 3
            // = 1.
            grid->addWidget(box, position / frame.columns, position % frame.columns);
        }
        // Here rowCount() is the first row below the boxes: five boxes in two columns take rows 0
        // to 2, and row 3 takes the spare height, so the boxes stay together at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        layout->addWidget(Group(tr(frame.title), grid), frame.row, frame.column, 1, frame.columnSpan);
    }
    layout->setColumnStretch(2, 1);
    return panel;
}

QGroupBox* PageForm::IssuerGroup(const QString& title)
{
    auto* grid = new QGridLayout;
    AddRow(grid, 0, tr("Algorithm"), MakeStatic(IDC_ISSUER_ALGORITHM));
    AddRow(grid, 1, tr("Key size"), MakeStatic(IDC_ISSUER_KEY_SIZE));
    // Marked before the first value arrives, because WriteText looks at the mark when it chooses
    // the format. The labels must also exist before Control() fetches them below.
    for (const int id : {IDC_ISSUER_EFFECTIVE, IDC_ISSUER_EXPIRY})
        QtControls::ShowAsDate(MakeStatic(id));
    AddRow(grid, 2, tr("Effective date"), Control(IDC_ISSUER_EFFECTIVE));
    AddRow(grid, 3, tr("Expiration date"), Control(IDC_ISSUER_EXPIRY));
    AddRow(grid, 4, tr("CAR"), MakeStatic(IDC_CAR));
    AddRow(grid, 5, tr("Private key"), MakeStatic(IDC_ISSUER_KEY_FILE));
    // Room for the usual values (the longest: a key file named after a holder reference of
    // 16 characters), so that the window keeps its size when they arrive.
    grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("DECVCATEST00001.pkcs8")));
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    return Group(title, grid);
}

void PageForm::AddValidityRows(QGridLayout* grid, int firstRow)
{
    AddRow(grid, firstRow, tr("&Effective date"), MakeDate(IDC_EFFECTIVE_DATE));
    AddRow(grid, firstRow + 1, tr("E&xpiration date"), MakeDate(IDC_EXPIRY_DATE));
}

// Links each listed control to the one before it. An id the form lacks, or a widget that takes no
// focus, is left out and its neighbours are joined: of A, B, C without B, Tab goes from A to C.
void PageForm::SetTabOrder(std::initializer_list<int> ids)
{
    m_tabChain.clear();
    for (const int id : ids) {
        QWidget* widget = Control(id);
        if (widget == nullptr || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (!m_tabChain.empty() && widget != m_tabChain.back())
            setTabOrder(m_tabChain.back(), widget);
        m_tabChain.push_back(widget);
    }
}

// Call this after the page's values have been written; until the first call m_clean is empty, so a
// form with any input counts as edited.
void PageForm::MarkClean()
{
    m_clean = m_controls.Values();
}

// Compares contents, not events: a value changed and then put back is no edit.
bool PageForm::HasEdits() const
{
    return m_controls.Values() != m_clean;
}
