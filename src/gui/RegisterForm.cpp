/*
 * Shows the register's certificates and the requests waiting for a decision in two tables, and
 * turns button presses into signals that carry no data. A receiver reads the choice back through
 * Selected or SelectedPending, so the request helpers emit only while a row is selected.
 * SetCertificates and SetPending replace the data; the filter controls lead to ShowRows, which
 * filters m_certificates into m_shown and rebuilds the table from it. The certificates can be
 * sorted, so their cells carry an index into m_shown, while the waiting list never sorts and its
 * row number is the index into m_pending.
 */
#include "gui/RegisterForm.h"

#include <algorithm>
#include <iterator>

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "text/DisplayLanguage.h"
#include "gui/DatePicker.h"
#include "issuing/display/DisplayText.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/register/RegisterRecords.h"

namespace {

// The expiry filter's items and what each lets pass.
struct ExpiryChoice {
    const char* text;
    bool expired;
    // ShowRows turns this into a number of days, SoonExpiringDays; the other two flags are copied
    // into the filter as they are.
    bool soon;
    bool notYetValid;
};
// The order is that of the combo box: ShowRows takes its current index as an index into this
// array. The texts are only marked for translation here; the constructor translates them when it
// adds the items.
const ExpiryChoice ExpiryChoices[] = {
    {QT_TRANSLATE_NOOP("RegisterForm", "Any validity"), false, false, false},
    {QT_TRANSLATE_NOOP("RegisterForm", "Expired"), true, false, false},
    {QT_TRANSLATE_NOOP("RegisterForm", "Expiring within 30 days"), false, true, false},
    {QT_TRANSLATE_NOOP("RegisterForm", "Not yet valid"), false, false, true},
};

// How a row is marked: the background and the word after the date it concerns.
struct ExpiryMark {
    ExpiryState state;
    // An invalid colour, as QColor() gives, leaves the background to the table.
    QColor background;
    const char* suffix;
    // The column whose text gets the suffix: the first day for a certificate not yet valid, the
    // last day otherwise.
    int column;
};
// Valid has to stay first, because MarkOf falls back to the first entry.
const ExpiryMark ExpiryMarks[] = {
    {ExpiryState::Valid, QColor(), "", RegisterForm::ValidUntil},
    {ExpiryState::ExpiringSoon, QColor(255, 236, 179), QT_TRANSLATE_NOOP("RegisterForm", " (expiring soon)"),
     RegisterForm::ValidUntil},
    {ExpiryState::Expired, QColor(255, 205, 210), QT_TRANSLATE_NOOP("RegisterForm", " (expired)"), RegisterForm::ValidUntil},
    {ExpiryState::NotYetValid, QColor(207, 226, 255), QT_TRANSLATE_NOOP("RegisterForm", " (not yet valid)"),
     RegisterForm::ValidFrom},
};

const ExpiryMark& MarkOf(ExpiryState state)
{
    for (const ExpiryMark& mark : ExpiryMarks)
        if (mark.state == state)
            return mark;
    // A state without an entry is shown like a valid one, so the caller always gets a mark.
    return ExpiryMarks[0];
}

// A cell that sorts by a key of its own: dates in the locale's format do not sort as text.
class KeyedItem : public QTableWidgetItem {
public:
    KeyedItem(const QString& text, QString key) : QTableWidgetItem(text), m_key(std::move(key)) {}
    bool operator<(const QTableWidgetItem& other) const override
    {
        // The cast holds because ShowRows fills the table with KeyedItem alone; a plain item in
        // the same table would break it. Keys compare by character code, so in the text columns
        // capitals sort before small letters.
        return m_key < static_cast<const KeyedItem&>(other).m_key;
    }

private:
    // The cell's own text in the text columns, a padded time stamp in the two date columns.
    QString m_key;
};

// A time stamp as a key that sorts as text in its order.
QString SortKey(std::int64_t timestamp)
{
    // Zeros up to 20 places make text order equal number order: unpadded, "10" would sort before
    // "9", but padded, the one ending in 09 comes before the one ending in 10. This holds for
    // times that are not negative, whose 64-bit values take 19 digits at most.
    return QStringLiteral("%1").arg(timestamp, 20, 10, QLatin1Char('0'));
}

QString Shown(const std::string& text)
{
    return QString::fromStdString(EscapeText(text));
}

// The names of a certificate's rights in the display language, one after the other; the
// register's text when its bytes are no certificate.
QString RightsShown(const IssuedCertificate& certificate)
{
    const std::optional<std::vector<std::string>> names = RightNames(certificate);
    if (!names)
        return Shown(certificate.rights);
    // A certificate that could be read but grants no right shows a word rather than an empty cell.
    if (names->empty())
        return RegisterForm::tr("none");
    QStringList shown;
    for (const std::string& name : *names)
        shown << QString::fromStdString(Translate(name.c_str()));
    // ShowRows splits the tooltip at this same separator, so the two have to change together.
    return shown.join(QStringLiteral(", "));
}

} // namespace

// The controls are created without a parent; adding them to a layout hands them to this widget or
// to the group of waiting requests, which then own them.
RegisterForm::RegisterForm(QWidget* parent)
    : QWidget(parent), m_holder(new QLineEdit), m_role(new QComboBox), m_expiry(new QComboBox),
      m_table(new QTableWidget(0, ColumnCount)), m_details(new QPushButton(tr("&Details..."))),
      m_chain(new QPushButton(tr("Check &chain"))), m_openFile(new QPushButton(tr("Open &file..."))),
      m_fetch(new QPushButton(tr("Fetch C&A certificates..."))),
      m_pendingGroup(new QGroupBox(tr("Requests waiting for a decision"))), m_pendingTable(new QTableWidget(0, 4)),
      m_approve(new QPushButton(tr("A&pprove"))), m_decline(new QPushButton(tr("Decli&ne...")))
{
    m_holder->setPlaceholderText(tr("Holder contains"));
    m_holder->setClearButtonEnabled(true);
    // Entry 0 sets no restriction. The role names are passed to the filter just as they read here,
    // so they stay untranslated.
    m_role->addItems({tr("All roles"), QStringLiteral("CVCA"), QStringLiteral("DV"), QStringLiteral("IS"),
                      QStringLiteral("AT"), QStringLiteral("ST")});
    for (const ExpiryChoice& choice : ExpiryChoices)
        m_expiry->addItem(tr(choice.text));

    m_table->setHorizontalHeaderLabels(
        {tr("Holder"), tr("Role"), tr("Issuer"), tr("Valid from"), tr("Valid until"), tr("Algorithm"), tr("Rights")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // One stop of Tab: the arrows move in the table, Tab goes on to the buttons.
    m_table->setTabKeyNavigation(false);

    auto* filters = new QHBoxLayout;
    auto* show = new QLabel(tr("S&how:"));
    // A label cannot take the focus; its letter moves it to the role filter instead.
    show->setBuddy(m_role);
    filters->addWidget(show);
    filters->addWidget(m_role);
    filters->addWidget(m_expiry);
    filters->addWidget(m_holder, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_details);
    buttons->addWidget(m_chain);
    buttons->addStretch(1);
    buttons->addWidget(m_fetch);
    buttons->addWidget(m_openFile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    m_pendingTable->setHorizontalHeaderLabels({tr("Request"), tr("Holder"), tr("Service"), tr("Checks")});
    m_pendingTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pendingTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pendingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pendingTable->verticalHeader()->setVisible(false);
    m_pendingTable->horizontalHeader()->setStretchLastSection(true);
    m_pendingTable->setTabKeyNavigation(false);
    auto* decisions = new QHBoxLayout;
    decisions->addWidget(m_approve);
    decisions->addWidget(m_decline);
    decisions->addStretch(1);
    auto* pending = new QVBoxLayout(m_pendingGroup);
    pending->addWidget(m_pendingTable);
    pending->addLayout(decisions);
    layout->addWidget(m_pendingGroup);
    // Hidden until SetPending brings at least one request.
    m_pendingGroup->hide();
    connect(m_approve, &QPushButton::clicked, this, [this] { RequestForPending(&RegisterForm::ApproveRequested); });
    connect(m_decline, &QPushButton::clicked, this, [this] { RequestForPending(&RegisterForm::DeclineRequested); });

    // The filters are connected after the combo boxes have been filled: adding the first item
    // changes the current index and would run ShowRows too early.
    connect(m_holder, &QLineEdit::textChanged, this, &RegisterForm::ShowRows);
    connect(m_role, qOverload<int>(&QComboBox::currentIndexChanged), this, &RegisterForm::ShowRows);
    connect(m_expiry, qOverload<int>(&QComboBox::currentIndexChanged), this, &RegisterForm::ShowRows);
    // Enter on a row and a double click open its details.
    connect(m_table, &QTableWidget::activated, this, [this] { RequestForSelected(&RegisterForm::DetailsRequested); });
    connect(m_details, &QPushButton::clicked, this, [this] { RequestForSelected(&RegisterForm::DetailsRequested); });
    connect(m_chain, &QPushButton::clicked, this, [this] { RequestForSelected(&RegisterForm::ChainRequested); });
    connect(m_openFile, &QPushButton::clicked, this, &RegisterForm::OpenFileRequested);
    connect(m_fetch, &QPushButton::clicked, this, &RegisterForm::FetchRequested);
    // Inside a dialog push buttons are auto-default, and Enter would press one of them while the
    // focus is elsewhere.
    for (QPushButton* button : {m_details, m_chain, m_fetch, m_openFile, m_approve, m_decline})
        button->setAutoDefault(false);
}

// Emits the signal given, but only with a row selected, so that its receiver finds a value in
// Selected.
void RegisterForm::RequestForSelected(void (RegisterForm::*request)())
{
    if (!Selected()) {
        QMessageBox box(QMessageBox::Information, window()->windowTitle(),
                        tr("No certificate is selected. Select one in the list first."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // A signal is an ordinary member function, so a pointer to it can be called like this.
    emit(this->*request)();
}

// The same check against the other table: a row selected among the certificates does not count
// here.
void RegisterForm::RequestForPending(void (RegisterForm::*request)())
{
    if (!SelectedPending()) {
        QMessageBox box(QMessageBox::Information, window()->windowTitle(),
                        tr("No request is selected. Select one in the list of waiting requests first."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    emit(this->*request)();
}

// Rows are written in the order of m_pending and this table is never sorted, so SelectedPending
// can use the row number as an index. Setting an item deletes the one it replaces.
void RegisterForm::SetPending(std::vector<AsyncExchange> pending)
{
    m_pending = std::move(pending);
    m_pendingTable->setRowCount(static_cast<int>(m_pending.size()));
    for (int row = 0; row < static_cast<int>(m_pending.size()); ++row) {
        const AsyncExchange& exchange = m_pending[static_cast<std::size_t>(row)];
        const QString texts[] = {QString::number(exchange.id), Shown(exchange.chr),
                                 QString::fromStdString(NamesOf(exchange.service).title), Shown(exchange.checks)};
        for (int column = 0; column < 4; ++column)
            m_pendingTable->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    m_pendingTable->resizeColumnsToContents();
    m_pendingGroup->setVisible(!m_pending.empty());
}

std::optional<AsyncExchange> RegisterForm::SelectedPending() const
{
    const QList<QTableWidgetItem*> items = m_pendingTable->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    // Selecting a row selects a cell in each column; they share one row, so the first will do.
    return m_pending.at(static_cast<std::size_t>(items.front()->row()));
}

// The time is kept with the list, because a later change of a filter judges the rows by this same
// moment and not by the clock.
void RegisterForm::SetCertificates(std::vector<IssuedCertificate> certificates, std::int64_t now)
{
    m_certificates = std::move(certificates);
    m_now = now;
    ShowRows();
}

// Builds a filter from the controls, lets SelectCertificates choose and rewrites the whole table.
// It runs on each change in the holder field as well as on new data. Selected reads m_shown, so
// that list and the table must be replaced together.
void RegisterForm::ShowRows()
{
    RegisterFilter filter;
    // Index 0 is "All roles" and -1 means no choice; neither sets a role.
    if (m_role->currentIndex() > 0)
        filter.role = m_role->currentText().toStdString();
    if (!m_holder->text().isEmpty())
        filter.holder = m_holder->text().toStdString();
    // Without a current item the box reports -1, which becomes entry 0, no restriction.
    const ExpiryChoice& expiry = ExpiryChoices[std::max(0, m_expiry->currentIndex())];
    filter.expired = expiry.expired;
    filter.notYetValid = expiry.notYetValid;
    if (expiry.soon)
        filter.expiringWithinDays = SoonExpiringDays;
    m_shown = SelectCertificates(m_certificates, filter, m_now);

    // Sorting must be off while the cells are written. With it on, the table moves a row as soon
    // as the cell of its sort column is set, and the remaining cells would land in another
    // certificate's row.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(static_cast<int>(m_shown.size()));
    for (int row = 0; row < static_cast<int>(m_shown.size()); ++row) {
        const IssuedCertificate& certificate = m_shown[static_cast<std::size_t>(row)];
        const ExpiryMark& mark = MarkOf(ExpiryAt(certificate, m_now));
        QString texts[ColumnCount] = {
            Shown(certificate.chr),
            QString::fromStdString(Translate(certificate.role.c_str())),
            Shown(certificate.car),
            DatePicker::DayText(certificate.effective),
            DatePicker::DayText(certificate.expiry),
            QString::fromStdString(certificate.algorithm),
            RightsShown(certificate),
        };
        // The word joins the shown text only; the date columns get keys of their own below, so a
        // marked date still sorts by its time.
        texts[mark.column] += tr(mark.suffix);
        QString keys[ColumnCount];
        std::copy(std::begin(texts), std::end(texts), std::begin(keys));
        keys[ValidFrom] = SortKey(certificate.effective);
        keys[ValidUntil] = SortKey(certificate.expiry);
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new KeyedItem(texts[column], keys[column]);
            // The index into m_shown moves with the cell when the table is sorted; Selected reads
            // it back.
            item->setData(Qt::UserRole, row);
            if (mark.background.isValid())
                item->setBackground(mark.background);
            // One right on each line, as the cell may be too narrow for them all: "A, B" becomes
            // two lines.
            if (column == Rights)
                item->setToolTip(texts[column].split(QStringLiteral(", ")).join(QLatin1Char('\n')));
            m_table->setItem(row, column, item);
        }
    }
    // Switching sorting on sorts at once by the column and direction in use, so a refill keeps the
    // operator's order.
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
}

// Fetch comes before Open file because it stands to the left of it in the layout.
std::vector<QWidget*> RegisterForm::TabChain() const
{
    return {m_role, m_expiry, m_holder, m_table, m_details, m_chain, m_fetch, m_openFile, m_pendingTable, m_approve, m_decline};
}

std::optional<IssuedCertificate> RegisterForm::Selected() const
{
    const QList<QTableWidgetItem*> items = m_table->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    // The row number would be wrong once the table is sorted. With three certificates in reverse
    // order, row 0 carries index 2 and leads to the third entry of m_shown.
    return m_shown.at(static_cast<std::size_t>(items.front()->data(Qt::UserRole).toInt()));
}
