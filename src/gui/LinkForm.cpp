/*
 * Builds the page's controls through PageForm's Make and group methods and places them in two
 * columns: the current issuer on the left, the new key and its holder on the right, with the
 * rights and the button below. It holds no page logic; a click leaves as PageForm's ButtonClicked
 * signal with the control id.
 */
#include "gui/LinkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>

#include "issuing/frontend/ControlIds.h"

LinkForm::LinkForm(QWidget* parent) : PageForm(parent)
{
    auto* parameters = new QGridLayout;
    AddRow(parameters, 0, tr("&Algorithm"), MakeList(IDC_NEW_ALGORITHM));
    AddRow(parameters, 1, tr("&Key size"), MakeList(IDC_KEY_SIZE));
    AddValidityRows(parameters, 2);
    parameters->addWidget(MakeCheck(IDC_LINK_DOMAIN_PARAMETERS, tr("Domain &parameters always")), 4, 0, 1, 2);
    parameters->setColumnStretch(1, 1);
    parameters->setRowStretch(5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDC_GENERATE, tr("&Generate Link Certificate")));

    // The holder's rights take the page's whole width: an authentication terminal's are many.
    auto* page = new QGridLayout(this);
    page->addWidget(IssuerGroup(tr("CVCA Parameter")), 0, 0, 2, 1);
    page->addWidget(Group(tr("Link certificate parameter"), parameters), 0, 1);
    page->addWidget(HolderReferenceGroup(), 1, 1);
    page->addWidget(AuthorizationGroup(), 2, 0, 1, 2);
    page->setRowStretch(3, 1);
    page->addLayout(buttons, 4, 0, 1, 2);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(1, 1);

    // This comes last: the ids must be registered already, and Qt links only widgets of one
    // window, which the frames join when the page's layout takes them.
    SetTabOrder({IDC_NEW_ALGORITHM, IDC_KEY_SIZE, IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_LINK_DOMAIN_PARAMETERS,
                 IDC_COUNTRY, IDC_MNEMONIC,
                 IDC_SERIAL, IDC_KEY_TOKEN, IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_GENERATE});
}
