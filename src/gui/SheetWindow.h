#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <map>

#include "issuing/KestrumSheet.h"

class PageForm;
class QDialogButtonBox;
class QStackedWidget;
class QTabBar;

// The property sheet's window: the four page forms under their tabs, OK, Cancel and Apply.
// A tab change first asks the sheet, which lets the page being left refuse; OK lets the
// active page run its leave before the window closes, Cancel and the close box do not.
class SheetWindow : public QDialog {
    Q_OBJECT
public:
    // The forms are attached to the sheet's pages and the sheet is opened on the first page.
    explicit SheetWindow(KestrumSheet& sheet, QWidget* parent = nullptr);

    QTabBar* Tabs() const { return m_tabs; }
    PageForm& Form(int index) const { return *m_forms.at(static_cast<std::size_t>(index)); }
    QDialogButtonBox* Buttons() const { return m_buttons; }

    // Switches pages as a click on the tab does; false when the page being left refused.
    bool SelectPage(int index);

    void accept() override;
    void reject() override;

private:
    using Operations = std::map<int, std::function<void()>>;

    void AddPage(PageForm* form, const QString& caption);
    void Bind(const PageForm* form, Operations operations);
    void RunOperation(const std::function<void()>& operation);
    void OnTabChanged(int index);
    void StepPage(int step);

    KestrumSheet& m_sheet;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QDialogButtonBox* m_buttons;
    std::array<PageForm*, KestrumSheet::PageCount> m_forms{};
    bool m_reverting = false;
};
