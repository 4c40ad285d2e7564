#pragma once

#include "gui/PageForm.h"

// Dialog 131, the link certificate page: the current trust point shown read-only and the
// parameters of the new key that replaces it.
class LinkForm : public PageForm {
    Q_OBJECT
public:
    explicit LinkForm(QWidget* parent = nullptr);
};
