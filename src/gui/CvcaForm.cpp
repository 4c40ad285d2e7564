/*
 * Lays out the CVCA page: the parameters beside the holder reference, below them the rights, the
 * private key and the row of buttons. The constructor does all the work, making each control
 * through the PageForm helpers under its dialog id. The tab order is set last because it refers to
 * controls made before it.
 */
#include "gui/CvcaForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "issuing/frontend/ControlIds.h"

CvcaForm::CvcaForm(QWidget* parent) : PageForm(parent)
{
    auto* parameters = new QGridLayout;
    AddRow(parameters, 0, tr("&Algorithm"), MakeList(IDC_ALGORITHM));
    AddRow(parameters, 1, tr("&Key size"), MakeList(IDC_KEY_SIZE));
    // Takes rows 2 and 3, so the terminal type continues at row 4.
    AddValidityRows(parameters, 2);
    AddRow(parameters, 4, tr("Terminal t&ype"), MakeList(IDC_TERMINAL_TYPE));
    AddRow(parameters, 5, tr("Current trust point"), MakeStatic(IDC_CURRENT_TRUST_POINT));
    parameters->setColumnStretch(1, 1);
    parameters->setRowStretch(6, 1);

    QLineEdit* keyPath = MakeEdit(IDC_PRIVATE_KEY_PATH);
    keyPath->setReadOnly(true);
    // Read-only alone would still let a click or Tab stop here; without a focus policy the path is
    // display only, although its id stands in the tab order.
    keyPath->setFocusPolicy(Qt::NoFocus);
    auto* key = new QHBoxLayout;
    key->addWidget(keyPath, 1);
    key->addWidget(MakeButton(IDC_IMPORT_PRIVATE_KEY, tr("Im&port...")));


    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDC_IMPORT_CVCA_CERT, tr("&Import CVCA certificate...")));
    buttons->addWidget(MakeButton(IDC_GENERATE, tr("&Generate...")));

    // The holder's rights take the page's whole width: an authentication terminal's are many.
    auto* page = new QGridLayout(this);
    page->addWidget(Group(tr("CVCA Parameter"), parameters), 0, 0);
    page->addWidget(HolderReferenceGroup(), 0, 1);
    page->addWidget(AuthorizationGroup(), 1, 0, 1, 2);
    page->addWidget(Group(tr("Private Key"), key), 2, 0, 1, 2);
    // The empty row 3 takes the spare height and pushes the buttons to the bottom edge.
    page->setRowStretch(3, 1);
    page->addLayout(buttons, 4, 0, 1, 2);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);

    SetTabOrder({IDC_ALGORITHM, IDC_KEY_SIZE, IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_TERMINAL_TYPE, IDC_COUNTRY, IDC_MNEMONIC,
                 IDC_SERIAL, IDC_KEY_TOKEN, IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_PRIVATE_KEY_PATH, IDC_IMPORT_PRIVATE_KEY,
                 IDC_IMPORT_CVCA_CERT, IDC_GENERATE});
}
