#include "gui/SheetWindow.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "bytes/FolderLock.h"
#include "errors/FailureText.h"
#include "gui/CertificateForm.h"
#include "gui/CvcaForm.h"
#include "gui/LinkForm.h"
#include "gui/WaitCursor.h"
#include "issuing/CertificatePage.h"
#include "issuing/ControlIds.h"
#include "issuing/DVCertificatePage.h"
#include "issuing/ISCertificatePage.h"
#include "issuing/LinkCertificate.h"
#include "issuing/Platform.h"
#include "issuing/StringTable.h"
#include "issuing/TrustPointPage.h"

SheetWindow::SheetWindow(KestrumSheet& sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_tabs(new QTabBar), m_pages(new QStackedWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply))
{
    setWindowTitle(QString::fromStdString(LoadString(IDS_CAPTION)));
    m_pages->setFrameShape(QFrame::StyledPanel);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);

    // No accelerators on the sheet's buttons: the pages use the letters.
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Apply)->setText(tr("Apply"));
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SheetWindow::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SheetWindow::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    layout->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) + 4);
    layout->addWidget(m_buttons);

    auto* cvca = new CvcaForm;
    auto* link = new LinkForm;
    auto* dv = new CertificateForm(CertificateForm::Dv);
    auto* is = new CertificateForm(CertificateForm::Is);
    AddPage(cvca, tr("CVCA"));
    AddPage(link, tr("Link certificates"));
    AddPage(dv, tr("DV Certificates"));
    AddPage(is, tr("IS Certificates"));

    TrustPointPage& cvcaPage = m_sheet.CvcaPage();
    LinkCertificate& linkPage = m_sheet.LinkPage();
    DVCertificatePage& dvPage = m_sheet.DvPage();
    ISCertificatePage& isPage = m_sheet.IsPage();
    Bind(cvca, {
        {IDC_ALGORITHM, [&cvcaPage] { cvcaPage.OnAlgorithmChanged(); }},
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

    m_sheet.Open({cvca->Controls(), link->Controls(), dv->Controls(), is->Controls()});
    m_tabs->setCurrentIndex(0);
    m_pages->setCurrentIndex(0);
    connect(m_tabs, &QTabBar::currentChanged, this, &SheetWindow::OnTabChanged);

    const auto addShortcut = [this](const QKeySequence& keys, int step) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step] { StepPage(step); });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

void SheetWindow::AddPage(PageForm* form, const QString& caption)
{
    const int index = m_tabs->addTab(caption);
    m_forms.at(static_cast<std::size_t>(index)) = form;
    m_pages->addWidget(form);
}

void SheetWindow::Bind(const PageForm* form, Operations operations)
{
    const auto run = [this, operations = std::move(operations)](int id) {
        const auto operation = operations.find(id);
        if (operation != operations.end())
            RunOperation(operation->second);
    };
    connect(form, &PageForm::ButtonClicked, this, run);
    connect(form, &PageForm::ListActivated, this, run);
}

void SheetWindow::RunOperation(const std::function<void()>& operation)
{
    // An operation reports its own failures; whatever still escapes it is shown here
    // rather than ending the program.
    const WaitCursor wait;
    // The command line may work on the same folder: each operation holds the folder's lock
    // and starts from the settings as they are now.
    const FolderLock lock(m_sheet.GetSettingsDirectory());
    if (!lock.Held()) {
        m_sheet.GetPlatform().ShowError("The settings folder could not be locked.\n" + lock.Reason());
        return;
    }
    if (!m_sheet.LoadSettings())
        return;
    try {
        operation();
    } catch (const std::exception& failure) {
        m_sheet.GetPlatform().ShowError(FailureText(failure));
    }
}

bool SheetWindow::SelectPage(int index)
{
    m_tabs->setCurrentIndex(index);
    return m_sheet.GetActiveIndex() == index;
}

void SheetWindow::OnTabChanged(int index)
{
    if (m_reverting)
        return;
    if (m_sheet.SetActivePage(index)) {
        m_pages->setCurrentIndex(index);
        return;
    }
    m_reverting = true;
    m_tabs->setCurrentIndex(m_sheet.GetActiveIndex());
    m_reverting = false;
}

void SheetWindow::StepPage(int step)
{
    const int count = m_tabs->count();
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
}

void SheetWindow::accept()
{
    if (m_sheet.OnOK())
        QDialog::accept();
}

void SheetWindow::reject()
{
    m_sheet.OnCancel();
    QDialog::reject();
}
