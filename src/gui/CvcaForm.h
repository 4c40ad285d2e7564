#pragma once

#include "gui/PageForm.h"

// Dialog 130, the CVCA page: the trust point's parameters, its holder reference and
// rights, its private key, and the buttons that generate or import it.
class CvcaForm : public PageForm {
    Q_OBJECT
public:
    explicit CvcaForm(QWidget* parent = nullptr);
};
