#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "config/Register.h"
#include "online/AsyncExchange.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The Certificates page: the certificates of the register in a table that sorts by any
// column, filtered by role, holder and expiry; expired rows and rows expiring soon are
// marked. Its buttons ask for the details or the chain of the selected certificate, or the
// details of a file; the sheet window answers. Below, while requests received by a service
// wait for an operator, a list of them with their checks' results and the buttons that
// approve or decline the selected one.
class RegisterForm : public QWidget {
    Q_OBJECT
public:
    enum Column { Holder, Role, Issuer, ValidFrom, ValidUntil, Algorithm, Rights, ColumnCount };

    explicit RegisterForm(QWidget* parent = nullptr);

    // The certificates of the register; now judges their expiry.
    void SetCertificates(std::vector<IssuedCertificate> certificates, std::int64_t now);
    // The requests that wait for an operator; the list shows only while there are any.
    void SetPending(std::vector<AsyncExchange> pending);
    // The pending request of the selected row of that list.
    std::optional<AsyncExchange> SelectedPending() const;
    // The certificate of the selected row; nothing when no row is selected.
    std::optional<IssuedCertificate> Selected() const;

    // The controls Tab reaches, in reading order: the table is one stop.
    std::vector<QWidget*> TabChain() const;

    QTableWidget* Table() const { return m_table; }
    QLineEdit* HolderFilter() const { return m_holder; }
    QComboBox* RoleFilter() const { return m_role; }
    QComboBox* ExpiryFilter() const { return m_expiry; }
    QPushButton* DetailsButton() const { return m_details; }
    QPushButton* ChainButton() const { return m_chain; }
    QPushButton* OpenFileButton() const { return m_openFile; }
    QPushButton* FetchButton() const { return m_fetch; }
    QGroupBox* PendingGroup() const { return m_pendingGroup; }
    QTableWidget* PendingTable() const { return m_pendingTable; }
    QPushButton* ApproveButton() const { return m_approve; }
    QPushButton* DeclineButton() const { return m_decline; }

signals:
    void DetailsRequested();
    void ChainRequested();
    void OpenFileRequested();
    // "Fetch CA certificates...": the CA certificates of a service, into the hierarchy folder.
    void FetchRequested();
    void ApproveRequested();
    void DeclineRequested();

private:
    void ShowRows();
    // Asks for the details or the chain of the selected certificate; with no row selected the
    // operator is told so.
    void RequestForSelected(void (RegisterForm::*request)());
    // Asks for a decision on the selected pending request; with none selected the operator is told so.
    void RequestForPending(void (RegisterForm::*request)());

    std::vector<IssuedCertificate> m_certificates;
    std::vector<IssuedCertificate> m_shown;
    std::int64_t m_now = 0;
    QLineEdit* m_holder;
    QComboBox* m_role;
    QComboBox* m_expiry;
    QTableWidget* m_table;
    QPushButton* m_details;
    QPushButton* m_chain;
    QPushButton* m_openFile;
    QPushButton* m_fetch;
    std::vector<AsyncExchange> m_pending;
    QGroupBox* m_pendingGroup;
    QTableWidget* m_pendingTable;
    QPushButton* m_approve;
    QPushButton* m_decline;
};
