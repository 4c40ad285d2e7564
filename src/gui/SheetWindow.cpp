/*
 * Drives one KestrumSheet, which holds the state and the pages' logic, from a window of tabs.
 * Buttons on a form go through Bind to RunOperation, which runs the page's method under the
 * settings folder's lock, reports the outcome and updates what depends on the terminal type. The
 * tab bar, the page stack and m_forms share one index order; the Certificates tab follows the
 * forms and has no form, so ActiveForm returns null there. Pending edits are saved through
 * ApplyPage, whether by Apply, OK, a change of tab or on closing. Calls to a service run outside
 * RunOperation.
 */
#include "gui/SheetWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "gui/BackgroundCall.h"
#include "gui/CertificateForm.h"
#include "gui/CvcaForm.h"
#include "gui/InspectionDialog.h"
#include "gui/LinkForm.h"
#include "gui/PageScroll.h"
#include "gui/ModalReturn.h"
#include "gui/PageStack.h"
#include "gui/RegisterForm.h"
#include "issuing/display/DisplayText.h"
#include "online/CertificateService.h"
#include "online/FolderAccess.h"
#include "online/RequestSending.h"
#include "online/ServicePolicy.h"
#include "gui/WaitCursor.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/inspection/CertificateInspection.h"
#include "issuing/inspection/ChainCheck.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/IssueFiles.h"
#include "issuing/pages/ISCertificatePage.h"
#include "issuing/pages/LinkCertificate.h"
#include "issuing/pages/OperationRunner.h"
#include "issuing/pages/RequestIssuingPage.h"
#include "issuing/frontend/Platform.h"
#include "issuing/register/RegisterInspection.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/display/StringTable.h"
#include "issuing/pages/TrustPointPage.h"

namespace {

// What a window manager's frame and title bar take of the screen at most, in pixels.
constexpr int FrameWidth = 16;
// A widget's size() leaves out the frame, so FitScreen reckons with these two itself.
constexpr int FrameHeight = 48;

// An operation that takes longer reports its files in a message as well.
constexpr qint64 LongOperationMs = 2000;

} // namespace

// The order of the steps matters. The pages are added in tab order and bound, then Open fills
// their controls, and only after that are the tab bar's currentChanged and the forms' Edited
// connected. Filling the controls therefore neither changes pages nor switches Apply on.
SheetWindow::SheetWindow(KestrumSheet& sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_tabs(new QTabBar), m_pages(new PageStack),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply)),
      m_certificates(new RegisterForm), m_status(new QLabel)
{
    setWindowTitle(QString::fromStdString(LoadString(IDS_CAPTION)));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);

    // No accelerators on the sheet's buttons: the pages use the letters.
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Apply)->setText(tr("Apply"));
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    // Enter presses none of them.
    for (QAbstractButton* button : m_buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SheetWindow::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SheetWindow::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &SheetWindow::ApplyPage);
    setWindowIcon(QIcon(QStringLiteral(":/kestrum.svg")));
    new ModalReturn(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    layout->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) + 4);
    // Names of files from the operator's dialogs: plain text only.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // Long lists of files wrap; they never widen the window.
    QSizePolicy statusPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A wrapping label needs more height the narrower it is; a policy set by hand has to say so,
    // or the layout would not ask for it.
    statusPolicy.setHeightForWidth(true);
    m_status->setSizePolicy(statusPolicy);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);

    // The order of these calls gives the tab indexes, so DvTab, IsTab and CertificatesTab have to
    // agree with it.
    auto* cvca = new CvcaForm;
    auto* link = new LinkForm;
    auto* dv = new CertificateForm(CertificateForm::Dv);
    auto* is = new CertificateForm(CertificateForm::Is);
    AddPage(cvca, tr("CVCA"));
    AddPage(link, tr("Link certificates"));
    AddPage(dv, tr("DV Certificates"));
    AddPage(is, tr("IS Certificates"));
    // Added here and not through AddPage, because this page is no PageForm and has no place in
    // m_forms.
    m_tabs->addTab(tr("Certificates"));
    m_pages->addWidget(m_certificates);
    connect(m_certificates, &RegisterForm::DetailsRequested, this, &SheetWindow::ShowDetails);
    connect(m_certificates, &RegisterForm::ChainRequested, this, &SheetWindow::CheckChain);
    connect(m_certificates, &RegisterForm::OpenFileRequested, this, &SheetWindow::OpenFile);
    connect(m_certificates, &RegisterForm::ApproveRequested, this, [this] { DecidePending(true); });
    connect(m_certificates, &RegisterForm::DeclineRequested, this, [this] { DecidePending(false); });
    connect(m_certificates, &RegisterForm::FetchRequested, this, &SheetWindow::FetchCaCertificates);
    // Sending is kept out of the maps given to Bind: it consists of two operations with a network
    // call between them, and as a single operation it would hold the folder's lock during the
    // call. Bind's own handler ignores this id, as it has no entry for it.
    for (const int index : {DvTab, IsTab})
        connect(m_forms.at(static_cast<std::size_t>(index)), &PageForm::ButtonClicked, this, [this, index](int id) {
            if (id == IDC_SEND_TO_SERVICE)
                SendToService(index);
        });

    // The lambdas below keep references to the sheet's pages, so the sheet has to outlive the
    // window.
    TrustPointPage& cvcaPage = m_sheet.CvcaPage();
    LinkCertificate& linkPage = m_sheet.LinkPage();
    DVCertificatePage& dvPage = m_sheet.DvPage();
    ISCertificatePage& isPage = m_sheet.IsPage();
    Bind(cvca, {
        {IDC_ALGORITHM, [&cvcaPage] { cvcaPage.OnAlgorithmChanged(); }},
        {IDC_TERMINAL_TYPE, [&cvcaPage] { cvcaPage.OnTerminalTypeChanged(); }},
        {IDC_GENERATE, [&cvcaPage] { cvcaPage.OnGenerate(); }},
        {IDC_IMPORT_CVCA_CERT, [&cvcaPage] { cvcaPage.OnImportCertificate(); }},
        {IDC_IMPORT_PRIVATE_KEY, [&cvcaPage] { cvcaPage.OnImportPrivateKey(); }},
    });
    Bind(link, {
        {IDC_NEW_ALGORITHM, [&linkPage] { linkPage.OnAlgorithmChanged(); }},
        {IDC_GENERATE, [&linkPage] { linkPage.OnGenerate(); }},
    });
    Bind(dv, {
        {IDC_GENERATE, [&dvPage] { dvPage.OnGenerateCertificate(); }},
        {IDC_DV_REQUEST, [&dvPage] { dvPage.OnGenerateRequest(); }},
        {IDC_DV_FROM_REQUEST, [&dvPage] { dvPage.OnCertificateFromRequest(); }},
        {IDC_IMPORT_DV_CERT, [&dvPage] { dvPage.OnImportCertificate(); }},
        {IDC_DV_IMPORT_KEY, [&dvPage] { dvPage.OnImportPrivateKey(); }},
    });
    Bind(is, {
        {IDC_GENERATE, [&isPage] { isPage.OnGenerateCertificate(); }},
        {IDC_IS_REQUEST, [&isPage] { isPage.OnGenerateRequest(); }},
        {IDC_IS_FROM_REQUEST, [&isPage] { isPage.OnCertificateFromRequest(); }},
        {IDC_IMPORT_IS_CERT, [&isPage] { isPage.OnImportCertificate(); }},
        {IDC_IS_IMPORT_KEY, [&isPage] { isPage.OnImportPrivateKey(); }},
    });

    // The controls are handed over in the order of the tabs, because a tab's index is also used as
    // the sheet's page index.
    m_sheet.Open({cvca->Controls(), link->Controls(), dv->Controls(), is->Controls()});
    ShowTerminalType();
    m_tabs->setCurrentIndex(0);
    m_pages->setCurrentIndex(0);
    connect(m_tabs, &QTabBar::currentChanged, this, &SheetWindow::OnTabChanged);
    // Whatever Open put into the controls is no edit of the operator's, so each form starts clean.
    for (PageForm* form : m_forms) {
        form->MarkClean();
        connect(form, &PageForm::Edited, this, &SheetWindow::UpdateApply);
    }
    ChainFocus();

    const auto addShortcut = [this](const QKeySequence& keys, int step) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step] { StepPage(step); });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Qt reports Shift with Tab as Backtab; the plain form is registered as well, for where it
    // does not.
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

// The index the tab bar returns decides the form's place in m_forms, and the stack is filled in
// the same call, which keeps the three in step. A form beyond the size of m_forms makes at()
// throw.
void SheetWindow::AddPage(PageForm* form, const QString& caption)
{
    const int index = m_tabs->addTab(caption);
    m_forms.at(static_cast<std::size_t>(index)) = form;
    // A page larger than the window scrolls; the window fits the screen.
    m_pages->addWidget(new PageScroll(form));
}

// Both signals look the control's id up in the map and differ only in how the outcome is reported;
// an id without an entry does nothing. The map is moved into run, and each connection keeps its
// own copy, so the caller's may go.
void SheetWindow::Bind(const PageForm* form, Operations operations)
{
    const auto run = [this, operations = std::move(operations)](int id, Report report) {
        const auto operation = operations.find(id);
        if (operation != operations.end())
            RunOperation(operation->second, report);
    };
    connect(form, &PageForm::ButtonClicked, this, [run](int id) { run(id, Report::Always); });
    // A choice in a list refills the page; it is no operation that writes.
    connect(form, &PageForm::ListActivated, this, [run](int id) { run(id, Report::WhenWritten); });
}

LockWait SheetWindow::StatusWait()
{
    return {LockWait::DefaultSeconds, [this](const std::string& notice) {
                m_status->setText(QString::fromStdString(notice));
                // The wait blocks the event loop, so the label is painted at once; an ordinary
                // update would appear only after the wait.
                m_status->repaint();
            }};
}

// Runs one operation through OperationRunner and turns its outcome into messages, the status line
// and the state of Apply. When the folder could not be locked, or the settings were not read or
// were read again, it returns early. A failed operation goes on to the end, because files it wrote
// before failing still have to be named.
OperationOutcome SheetWindow::RunOperation(const std::function<void()>& operation, Report report)
{
    // An operation reports its own failures; whatever still escapes it is shown here
    // rather than ending the program.
    const WaitCursor wait;
    // The command line may work on the same folder: the runner holds the folder's lock for
    // the operation and reads the settings as they are now. Its dialogs let the lock go
    // while open.
    // The time the operator spent in its dialogs is none of the operation's own.
    QElapsedTimer elapsed;
    // Read here and once more inside the callback, where the clock starts: time spent waiting for
    // the lock, and prompts shown before the operation, then count for neither side.
    auto promptsBefore = m_sheet.PromptTime();
    const OperationOutcome outcome = OperationRunner(StatusWait()).Run(m_sheet, [&] {
        promptsBefore = m_sheet.PromptTime();
        elapsed.start();
        operation();
        // The operation returns nothing, so reaching this line is all that can be reported.
        return true;
    });
    switch (outcome.result) {
    case OperationOutcome::Result::NotLocked:
        m_sheet.GetPlatform().ShowError(tr("The settings folder could not be locked.").toStdString() + "\n" +
                                        outcome.reason);
        return outcome;
    case OperationOutcome::Result::NotRead:
        return outcome;
    case OperationOutcome::Result::ReadAgain:
        // What the pages showed was no choice of the operator's: they show the settings now.
        m_sheet.Page(m_sheet.GetActiveIndex()).OnSetActive();
        ShowTerminalType();
        // The values just read are no edits, so Apply goes off.
        MarkActiveClean();
        m_status->setText(tr("The settings have been read again. Check the page, then run the operation again."));
        return outcome;
    case OperationOutcome::Result::OutOfMemory:
        m_sheet.GetPlatform().ShowError(tr("There is not enough memory for the operation.").toStdString());
        break;
    case OperationOutcome::Result::Failed:
        m_sheet.GetPlatform().ShowError(outcome.reason);
        break;
    case OperationOutcome::Result::Completed:
    case OperationOutcome::Result::NotCompleted:
        break;
    }
    // The operation may have changed the terminal type, which the forms and a tab's caption
    // follow.
    ShowTerminalType();
    // An operation that wrote files has shown its results on the page.
    if (!outcome.written.empty())
        MarkActiveClean();
    // Both differences are in milliseconds. If 9000 have passed and the operator spent 7500 in
    // dialogs, 1500 remain, which is below LongOperationMs, so no message box appears.
    const auto prompts = std::chrono::duration_cast<std::chrono::milliseconds>(m_sheet.PromptTime() - promptsBefore);
    // A choice in a list that wrote nothing leaves the status line as it was; a button reports
    // even that nothing was written.
    if (report == Report::Always || !outcome.written.empty())
        ShowWritten(outcome.written, elapsed.elapsed() - prompts.count() >= LongOperationMs);
    return outcome;
}

// The status line always gets the result. The message box comes in addition, and only for a long
// operation that wrote files.
void SheetWindow::ShowWritten(const std::vector<std::string>& written, bool longOperation)
{
    QStringList names;
    for (const std::string& file : written)
        names << QString::fromStdString(file);
    m_status->setText(names.isEmpty() ? tr("Nothing was written.") : tr("Written: %1").arg(names.join(", ")));
    if (names.isEmpty() || !longOperation)
        return;
    // Whoever waited for it may have looked away: a message that does not block.
    auto* box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                tr("The operation is complete. Written:\n%1").arg(names.join(QLatin1Char('\n'))),
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    // The box outlives this call because it does not block, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// Goes by the stack and not by the tab bar. While OnTabChanged runs, the tab bar has already moved
// on, but the stack still shows the page being left, and that is the one whose edits matter.
PageForm* SheetWindow::ActiveForm() const
{
    const int index = m_pages->currentIndex();
    return index < KestrumSheet::PageCount ? m_forms.at(static_cast<std::size_t>(index)) : nullptr;
}

// May be called on the Certificates page too; there is no form to clean there, and Apply is just
// switched off.
void SheetWindow::MarkActiveClean()
{
    if (PageForm* form = ActiveForm())
        form->MarkClean();
    UpdateApply();
}

// One button serves all the pages, so this has to run after each edit and each change of page.
void SheetWindow::UpdateApply()
{
    const PageForm* form = ActiveForm();
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(form != nullptr && form->HasEdits());
}

// setTabOrder links two widgets at a time, so the last one is remembered and linked to the next.
// It works only among widgets of the same window, hence the call after all the pages have been
// added.
void SheetWindow::ChainFocus()
{
    // Hidden pages are skipped: one chain serves them all.
    QWidget* previous = m_tabs;
    const auto chain = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (const PageForm* form : m_forms)
        for (QWidget* widget : form->TabChain())
            chain(widget);
    for (QWidget* widget : m_certificates->TabChain())
        chain(widget);
    for (const QDialogButtonBox::StandardButton button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel,
                                                          QDialogButtonBox::Apply})
        chain(m_buttons->button(button));
}

// Gives true when there is no form, as nothing is left to save. Otherwise applied stays false
// unless the operation runs and OnApply succeeds: if the folder could not be locked or the
// settings were read again, the callers stay on the page instead of closing or changing it.
bool SheetWindow::ApplyPage()
{
    PageForm* form = ActiveForm();
    if (form == nullptr)
        return true;
    const int index = m_sheet.GetActiveIndex();
    bool applied = false;
    RunOperation([this, index, &applied] { applied = m_sheet.Page(index).OnApply(); }, Report::Always);
    if (applied)
        MarkActiveClean();
    return applied;
}

void SheetWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown for the first time, at the size Qt proposes: the window takes the size it needs.
    if (!testAttribute(Qt::WA_Resized))
        FitScreen();
    // The button box makes its accepting button the default when it is shown, so this is undone
    // after each showing.
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(false);
}

void SheetWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press a default button on Enter; taking the key here keeps an Enter typed on a
    // page from closing the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // The Certificates page has no edits to ask about, and an Escape meant for the details
    // just closed would end the program: it asks first, No by default.
    if (event->key() == Qt::Key_Escape && m_pages->currentIndex() == CertificatesTab) {
        event->accept();
        if (QMessageBox::question(this, windowTitle(), tr("Close Kestrum?"), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) == QMessageBox::Yes)
            reject();
        return;
    }
    // On the other pages Escape reaches reject through QDialog, and reject asks about edits.
    QDialog::keyPressEvent(event);
}

void SheetWindow::FitScreen()
{
    const QRect available = screen()->availableGeometry();
    const QSize frame(FrameWidth, FrameHeight);
    // The proposed size is cut to the screen less the frame and then raised to the minimum, so the
    // minimum wins on a very small screen. A screen of 1280 by 720 leaves 1264 by 672.
    resize(sizeHint().boundedTo(available.size() - frame).expandedTo(minimumSizeHint()));
    // In the middle of the screen, frame and all.
    QRect framed(QPoint(0, 0), size() + frame);
    // move() places the corner of the frame, not of the content, so the frame is counted in when
    // centring.
    framed.moveCenter(available.center());
    move(framed.topLeft());
}

// Setting the tab runs OnTabChanged before the call returns, and that may put the old tab back.
// The result is therefore read from where the window ended up: from the stack for Certificates,
// which the sheet does not know, and from the sheet for the others.
bool SheetWindow::SelectPage(int index)
{
    m_tabs->setCurrentIndex(index);
    return index == CertificatesTab ? m_pages->currentIndex() == index : m_sheet.GetActiveIndex() == index;
}

// The tab bar has already switched when this runs. The edits are saved first, then the sheet
// leaves or changes its page, and only when both succeed does the stack follow. Otherwise the tab
// goes back to the sheet's active page.
void SheetWindow::OnTabChanged(int index)
{
    // Putting the tab back sends the same signal again; without this guard it would be handled as
    // another change of page.
    if (m_reverting)
        return;
    // Edits of the page being left are kept, as Apply keeps them: under the folder's lock,
    // from the settings as they are now.
    const PageForm* leaving = ActiveForm();
    const bool kept = leaving == nullptr || !leaving->HasEdits() || ApplyPage();
    // The Certificates page is no page of the sheet: the sheet's page is left, and stays
    // active underneath, so that coming back activates the page chosen then. Once the edits
    // are kept, leaving writes nothing more.
    const KestrumSheet::Leave leave = KestrumSheet::Leave::Unedited;
    const bool left = kept && (index == CertificatesTab ? m_sheet.LeaveActivePage(leave)
                                                        : m_sheet.SetActivePage(index, leave));
    if (left) {
        ShowTerminalType();
        m_pages->setCurrentIndex(index);
        // Loaded on each visit, since operations on the other pages may have added certificates in
        // the meantime.
        if (index == CertificatesTab)
            ShowRegister();
        MarkActiveClean();
        return;
    }
    m_reverting = true;
    m_tabs->setCurrentIndex(m_sheet.GetActiveIndex());
    m_reverting = false;
}

// The CVCA page follows the type chosen in its own list, which may not be applied yet. The other
// pages and the caption follow the type in the sheet's state.
void SheetWindow::ShowTerminalType()
{
    const TerminalType type = m_sheet.State.CVCA.Type;
    // The first two characters of the entry name the type; where they name none, as with no entry
    // chosen, the state's type is used.
    const QString chosen = m_forms[0]->ControlAs<QComboBox>(IDC_TERMINAL_TYPE)->currentText().left(2);
    m_forms[0]->ShowTerminalType(TerminalTypeFromName(chosen.toStdString()).value_or(type));
    for (std::size_t index = 1; index < m_forms.size(); ++index)
        m_forms[index]->ShowTerminalType(type);
    m_tabs->setTabText(IsTab, tr("%1 Certificates").arg(QString::fromLatin1(InfoOf(type).shortName)));
}

void SheetWindow::StepPage(int step)
{
    const int count = m_tabs->count();
    // Adding count keeps the sum from going below zero. With five tabs, a step back from tab 0
    // gives (0 - 1 + 5) % 5 = 4, the last one, and a step on from tab 4 gives 10 % 5 = 0.
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
}

// Loads the register afresh and fills both lists from it. m_register is kept for ShowDetails,
// CheckChain and ShowFileDetails and stays empty when loading fails; both lists are then emptied
// too, so that no row can be chosen that has no register behind it.
void SheetWindow::ShowRegister()
{
    const std::string path = m_sheet.RegisterPath();
    // Dropped first, so that a failed load cannot leave the previous register in use.
    m_register.reset();
    const OperationOutcome outcome =
        OperationRunner(StatusWait()).Read(m_sheet.GetSettingsDirectory(), [&] { m_register = Register::Load(path); });
    if (m_register) {
        m_certificates->SetCertificates(m_register->Issued(), static_cast<std::int64_t>(std::time(nullptr)));
        std::vector<AsyncExchange> pending;
        // The certificates are already shown at this point; a failure to read the exchanges is
        // reported in the status line and does not take them away.
        try {
            for (const AsyncExchange& exchange : AsyncRecords::Read(*m_register))
                if (exchange.state == AsyncExchange::State::Pending)
                    pending.push_back(exchange);
        } catch (const std::exception& failure) {
            m_status->setText(tr("The register could not be read.") + " " + QString::fromStdString(failure.what()));
        }
        m_certificates->SetPending(std::move(pending));
        return;
    }
    m_certificates->SetCertificates({}, 0);
    m_certificates->SetPending({});
    const QString reason = QString::fromStdString(outcome.reason);
    m_status->setText(outcome.result == OperationOutcome::Result::NotLocked
                          ? tr("The settings folder could not be locked.") + " " + reason
                          : tr("The register could not be read.") + " " + reason);
}

// The dialog does not block and deletes itself when closed, so the pointer returned is good only
// while it is open.
QDialog* SheetWindow::ShowInspection(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void SheetWindow::ShowDetails()
{
    const std::optional<IssuedCertificate> selected = m_certificates->Selected();
    // Both are needed: the row tells which certificate, the register supplies its issuer.
    if (!selected || !m_register)
        return;
    // The issuer's certificate from the register checks the signature.
    ShowInspection(new InspectionDialog(RegisteredInspection(*m_register, *selected).Describe(selected->path), this));
}

void SheetWindow::CheckChain()
{
    const std::optional<IssuedCertificate> selected = m_certificates->Selected();
    if (!selected || !m_register)
        return;
    // The chain is judged by the present time, not by the time at which the list was filled.
    const ChainResult result =
        ChainCheck::Check(ChainFiles(*m_register, *selected), static_cast<std::int64_t>(std::time(nullptr)));
    ShowInspection(new InspectionDialog(result, this));
}

void SheetWindow::OpenFile()
{
    const std::optional<std::string> path =
        m_sheet.GetPlatform().ChooseFile(DetailsOpenDialog());
    if (path)
        ShowFileDetails(*path);
}

// The reason is asked for before the folder is opened, so that the folder is not kept from others
// while the operator types. A failure to open it or to decide ends in one message.
void SheetWindow::DecidePending(bool approve)
{
    const std::optional<AsyncExchange> selected = m_certificates->SelectedPending();
    if (!selected)
        return;
    // Declining with an empty or blank reason keeps this text as the reason.
    std::string why = approve ? "approved in the window" : "declined in the window";
    if (!approve) {
        bool given = false;
        const QString reason = QInputDialog::getText(this, tr("Decline request"),
                                                     tr("Why is the request of %1 declined?")
                                                         .arg(QString::fromStdString(EscapeText(selected->chr))),
                                                     QLineEdit::Normal, QString(), &given);
        // Cancel and an empty answer both give an empty text; only this flag tells them apart, and
        // Cancel decides nothing.
        if (!given)
            return;
        if (!reason.trimmed().isEmpty())
            why = reason.trimmed().toStdString();
    }
    try {
        FolderAccess folder(m_sheet.GetSettingsDirectory(), LockWait::DefaultSeconds);
        CertificateService service(folder, ServicePolicy::Parse("", "none"), [](const std::string&) {});
        service.Decide(selected->id, approve, why);
        m_status->setText((approve ? tr("Request %1 approved: %2 is issued.") : tr("Request %1 declined: %2."))
                              .arg(selected->id)
                              .arg(QString::fromStdString(EscapeText(selected->chr))) +
                          " " + tr("The service sends the answer to the requester when it next starts or decides."));
    } catch (const std::exception& failure) {
        m_sheet.GetPlatform().ShowError(failure.what());
    }
    // Runs after a failure as well: the request may have been decided elsewhere meanwhile, and the
    // list should show what the register holds.
    ShowRegister();
}

std::optional<ServiceAddress> SheetWindow::AskService(const ServiceDialog::Purpose& purpose)
{
    // The window's own settings, as the hierarchy folder chosen last.
    QSettings remembered;
    const auto choose = [this](const QString& title) {
        FileDialogRequest request;
        request.title = title.toStdString();
        // Pairs of description and pattern closed by a double bar, the form that
        // QtPlatform::NameFilters takes apart.
        request.filter = "PEM (*.pem;*.crt;*.key)|*.pem;*.crt;*.key|all (*.*)|*.*||";
        return m_sheet.GetPlatform().ChooseFile(request);
    };
    // The dialog keeps a reference to the settings and writes to them on OK, so they are declared
    // before it and outlive it.
    ServiceDialog dialog(purpose, remembered, choose, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // exec() has only hidden the dialog; its fields still exist and can be read.
    return dialog.Address();
}

// Works in three steps: the page writes its request, the service answers it in the background, and
// the page imports the certificate. The first and the last are operations of their own, so the
// folder's lock is free while the service is waited for. A step runs only when the one before it
// gave what it needs.
void SheetWindow::SendToService(int index)
{
    // Only the DV and IS tabs are connected to this method: a DV sends its request to the CVCA, an
    // IS to its DV.
    const bool dv = index == DvTab;
    const QString issuer = dv ? QStringLiteral("CVCA") : QStringLiteral("DV");
    const ServiceDialog::Purpose purpose{
        tr("Send the request to a %1 service").arg(issuer),
        tr("The page writes its request as Generate Request does and sends it to the %1 service; the certificate "
           "it answers is written beside the request (NAME.cvcert for NAME_Req.cvcert) and imported.")
            .arg(issuer),
        dv ? QStringLiteral("cvcaUrl") : QStringLiteral("dvUrl"),
        dv ? QStringLiteral("https://HOST:PORT/cvca") : QStringLiteral("https://HOST:PORT/dv")};
    const std::optional<ServiceAddress> service = AskService(purpose);
    if (!service)
        return;
    // The two pages are of different classes; the cast to their common base gives the conditional
    // expression one type.
    RequestIssuingPage& page = dv ? static_cast<RequestIssuingPage&>(m_sheet.DvPage()) : m_sheet.IsPage();
    bool requested = false;
    const OperationOutcome request = RunOperation([&] { requested = page.OnGenerateRequest(); }, Report::Always);
    const std::string suffix = IssueFileNames(IssueOperation::Request, "", false, 0).output;
    // An operation may also write the settings and the register, so the request is picked out by
    // its ending. A file name that is nothing but the ending does not count, as no name would be
    // left for the certificate.
    const auto requestFile = std::find_if(request.written.begin(), request.written.end(), [&suffix](const std::string& file) {
        return file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
    // Only a request written by this very run is sent; an older request file in the folder is not
    // used in its place.
    if (!requested || requestFile == request.written.end())
        return;
    // The request's ending is cut off and the certificate's put on, so NAME_Req.cvcert leads to
    // NAME.cvcert.
    const std::string certificate =
        IssueFileNames(IssueOperation::Generate, requestFile->substr(0, requestFile->size() - suffix.size()), false, 0)
            .output;
    // The request stays written whatever comes of the call: it is whole, and in the register.
    const auto requestOnly = [this, &requestFile](const QString& note) {
        m_status->setText(note.arg(QString::fromStdString(*requestFile)));
    };
    Platform& platform = m_sheet.GetPlatform();
    // Asked before the call: after it, a No would throw away a certificate that the service has
    // already issued.
    if (std::filesystem::exists(certificate) && !platform.ConfirmOverwrite({certificate})) {
        requestOnly(tr("The request %1 was written; nothing was sent."));
        return;
    }
    try {
        // The lambda uses locals by reference, so the call must be over when RunInBackground
        // returns. A failure of the call arrives here as an exception.
        RunInBackground(*this, [&] {
            RequestSending(*service).Send(*requestFile, certificate, true, [](const std::string&) {});
        });
    } catch (const std::exception& failure) {
        requestOnly(tr("The request %1 was written; no certificate was received."));
        platform.ShowError(tr("The request %1 was written, but the service sent no certificate for it.")
                               .arg(QString::fromStdString(*requestFile))
                               .toStdString() +
                           "\n" + failure.what());
        return;
    }
    // A new operation, which takes the lock again and works from the settings as they are after
    // the call.
    const OperationOutcome import = RunOperation([&] { page.OnImportCertificateFile(certificate); }, Report::Always);
    // Both operations write the settings and the register: each file is named once.
    std::vector<std::string> written = request.written;
    written.push_back(certificate);
    for (const std::string& file : import.written)
        if (std::find(written.begin(), written.end(), file) == written.end())
            written.push_back(file);
    // The import's own report named only its files; this one replaces it with the files of all
    // three steps.
    ShowWritten(written, false);
}

// The folder is not touched until the certificates have arrived and any overwriting has been
// agreed to, so a failed call or a No leaves it as it was. The chain is then checked on the files
// written.
void SheetWindow::FetchCaCertificates()
{
    const std::optional<ServiceAddress> service = AskService(
        {tr("Fetch CA certificates"),
         tr("The service's CA certificates are written into the hierarchy folder, each named after its holder "
            "(CHR.cvcert), and their chain is checked."),
         QStringLiteral("caUrl"), QStringLiteral("https://HOST:PORT/cvca, https://HOST:PORT/dv")});
    if (!service)
        return;
    Platform& platform = m_sheet.GetPlatform();
    try {
        std::vector<ReceivedCertificate> received;
        RunInBackground(*this, [&] { received = RequestSending(*service).FetchCaCertificates(); });
        const std::string folder = m_sheet.GetSettingsDirectory();
        // The existing files are gathered for a single question. A No writes none of the
        // certificates, not even those whose names are free.
        std::vector<std::string> existing;
        for (const ReceivedCertificate& certificate : received)
            if (std::filesystem::exists(folder + "/" + certificate.fileName))
                existing.push_back(folder + "/" + certificate.fileName);
        if (!existing.empty() && !platform.ConfirmOverwrite(existing)) {
            // With an empty list the status line says that nothing was written.
            ShowWritten({}, false);
            return;
        }
        const std::vector<std::string> written = RequestSending::WriteCertificates(received, folder, true);
        ShowWritten(written, false);
        ShowInspection(new InspectionDialog(ChainCheck::Check(written, static_cast<std::int64_t>(std::time(nullptr))), this));
    } catch (const std::exception& failure) {
        platform.ShowError(tr("No CA certificates were fetched.").toStdString() + "\n" + failure.what());
    }
}

QDialog* SheetWindow::ShowFileDetails(const std::string& path)
{
    // A certificate is checked against its issuer in the register, a request as issuing
    // from it checks it.
    ShowRegister();
    // Without a register the file is still described, but no issuer can be looked up for it.
    const CertificateInspection inspection = m_register
        ? FileInspection(*m_register, path, m_sheet.State.CVCA.CertificateFile)
        : CertificateInspection(std::string());
    return ShowInspection(new InspectionDialog(inspection.Describe(path), this));
}

void SheetWindow::accept()
{
    const PageForm* form = ActiveForm();
    // With edits, ApplyPage saves them and its result decides; without, the sheet's OnOK does. If
    // either fails, the window stays open. The && binds before the ?, so the whole test for a form
    // with edits is the condition.
    if (form != nullptr && form->HasEdits() ? ApplyPage() : m_sheet.OnOK(KestrumSheet::Leave::Unedited))
        QDialog::accept();
}

// Cancel, Escape and the window's close button all end up here, so the question about unsaved
// edits needs to be asked in this one place.
void SheetWindow::reject()
{
    const PageForm* form = ActiveForm();
    if (form != nullptr && form->HasEdits()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("The page \"%1\" has changes that were not applied. Save them before closing?")
                            .arg(m_tabs->tabText(m_tabs->currentIndex())),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setTextFormat(Qt::PlainText);
        // A stray Enter then keeps both the window and the edits.
        box.setDefaultButton(QMessageBox::Cancel);
        const int answer = box.exec();
        // Save closes the window only if saving worked; otherwise it stays open with the edits in
        // place. Discard goes on to close without saving.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !ApplyPage()))
            return;
    }
    m_sheet.OnCancel();
    QDialog::reject();
}
