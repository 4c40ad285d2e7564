#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <optional>

#include "files/FolderLock.h"
#include "gui/ServiceDialog.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/OperationOutcome.h"

class PageForm;
class QDialogButtonBox;
class QKeyEvent;
class QShowEvent;
class QLabel;
class PageStack;
class RegisterForm;
class QTabBar;

// The property sheet's window: the four page forms under their tabs, then the Certificates
// page with the register, a status line that names the files each operation wrote, and OK,
// Cancel and Apply.
// A tab change first keeps the edits of the page being left, as Apply does, then asks the
// sheet, which lets the page refuse; OK keeps the edits (or runs the page's leave) before
// the window closes; Cancel, Escape and the close box ask first when there are edits.
class SheetWindow : public QDialog {
    Q_OBJECT
public:
    // The forms are attached to the sheet's pages and the sheet is opened on the first page.
    explicit SheetWindow(KestrumSheet& sheet, QWidget* parent = nullptr);

    QTabBar* Tabs() const { return m_tabs; }
    PageForm& Form(int index) const { return *m_forms.at(static_cast<std::size_t>(index)); }
    RegisterForm& Certificates() const { return *m_certificates; }
    QLabel* Status() const { return m_status; }
    // The tab of the Certificates page, after the sheet's pages.
    static constexpr int CertificatesTab = KestrumSheet::PageCount;
    // The tab of the DV page.
    static constexpr int DvTab = 2;
    // The tab of the terminal page, "IS Certificates" in an IS hierarchy.
    static constexpr int IsTab = 3;
    QDialogButtonBox* Buttons() const { return m_buttons; }

    // Switches pages as a click on the tab does; false when the page being left refused.
    bool SelectPage(int index);

    // Shows the details of a certificate or request file, as "Open file..." does.
    QDialog* ShowFileDetails(const std::string& path);

    // OK applies the active page's edits (or runs its leave) and closes.
    void accept() override;
    // Cancel, Escape and the close box: with edits on the active page the operator is asked
    // whether to apply them, drop them or stay.
    void reject() override;

    // Applies the active page's edits; false when a check refused them.
    bool ApplyPage();

protected:
    // Enter never closes the window; Escape on the Certificates page asks first.
    void keyPressEvent(QKeyEvent* event) override;
    // No button is the default: the button box makes OK one when it is shown. The window
    // opens as large as its page wants, within its screen.
    void showEvent(QShowEvent* event) override;

private:
    using Operations = std::map<int, std::function<void()>>;

    void AddPage(PageForm* form, const QString& caption);
    void Bind(const PageForm* form, Operations operations);
    // Whether the status line tells what an operation wrote always, "Nothing was written." too,
    // or only when it wrote files.
    enum class Report { Always, WhenWritten };
    OperationOutcome RunOperation(const std::function<void()>& operation, Report report);
    // How the window waits for the folder's lock: the status line says so.
    LockWait StatusWait();
    // The form of the active page; nothing on the Certificates page.
    PageForm* ActiveForm() const;
    // The active form's controls count as unchanged; Apply follows.
    void MarkActiveClean();
    void UpdateApply();
    // Sizes the window to show the page whole where its screen has room, and within the
    // screen (less a window frame) where it has not; the pages scroll then.
    void FitScreen();
    // Tab goes through the page before the tab bar and the sheet's buttons.
    void ChainFocus();
    // Shows the files written in the status line, and in a message after a long operation.
    void ShowWritten(const std::vector<std::string>& written, bool longOperation);
    void OnTabChanged(int index);
    // The forms show the rights of the terminal type (the CVCA page: the type chosen in its
    // list), and the terminal page's tab is named after it.
    void ShowTerminalType();
    void StepPage(int step);
    // The Certificates page: the register as it is on disk now.
    void ShowRegister();
    void ShowDetails();
    void CheckChain();
    void OpenFile();
    // Approves or declines the pending request selected on the Certificates page (decline
    // asks why), as the service would, under the folder's lock.
    void DecidePending(bool approve);
    QDialog* ShowInspection(QDialog* dialog);
    // The service dialog for purpose; nothing when it was cancelled.
    std::optional<ServiceAddress> AskService(const ServiceDialog::Purpose& purpose);
    // "Send request to service..." on the DV and the terminal page (index DvTab or IsTab): asks for the
    // service, writes the request as the page's Generate request does, sends it and imports
    // the certificate answered, written beside the request as BASE.cvcert. The call waits
    // for the answer; a certificate sent later by callback is not taken.
    void SendToService(int index);
    // "Fetch CA certificates..." on the Certificates page: the service's CA certificates
    // into the hierarchy folder, each as CHR.cvcert, and their chain checked.
    void FetchCaCertificates();

    KestrumSheet& m_sheet;
    QTabBar* m_tabs;
    PageStack* m_pages;
    QDialogButtonBox* m_buttons;
    RegisterForm* m_certificates;
    QLabel* m_status;
    // The register the Certificates page shows.
    std::optional<Register> m_register;
    std::array<PageForm*, KestrumSheet::PageCount> m_forms{};
    bool m_reverting = false;
};
