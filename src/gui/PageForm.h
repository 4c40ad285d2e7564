#pragma once

#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <vector>

#include "codec/TerminalType.h"
#include "gui/QtControls.h"

class DatePicker;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SerialEdit;

// The form of one page: its controls, laid out in frames, reached by their control ids
// through Controls(). Buttons and the algorithm lists report what the operator did; the
// sheet window turns that into page operations.
class PageForm : public QWidget {
    Q_OBJECT
public:
    explicit PageForm(QWidget* parent = nullptr);

    QtControls& Controls() { return m_controls; }
    QWidget* Control(int id) const { return m_controls.Widget(id); }
    template <typename T>
    T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    // The ids of the buttons that run page operations, in the order shown.
    const std::vector<int>& ButtonIds() const { return m_buttonIds; }
    // The controls Tab reaches, in reading order.
    const std::vector<QWidget*>& TabChain() const { return m_tabChain; }

    // The controls as they are now count as what the page shows without edits.
    void MarkClean();
    // Whether the operator changed a control since MarkClean.
    bool HasEdits() const;

    // Shows the rights boxes of the terminal type (an IS hierarchy's two data groups, an AT
    // or ST hierarchy's rights) and hides the others.
    virtual void ShowTerminalType(TerminalType type);

signals:
    // The operator or the page changed a control.
    void Edited();
    void ButtonClicked(int id);
    // The operator chose another item of a list (not when the program sets it).
    void ListActivated(int id);

protected:
    QComboBox* MakeList(int id);
    QLineEdit* MakeEdit(int id);
    SerialEdit* MakeSerial(int id, int spinId);
    DatePicker* MakeDate(int id);
    QCheckBox* MakeCheck(int id, const QString& text);
    QLabel* MakeStatic(int id);
    QPushButton* MakeButton(int id, const QString& text);
    QRadioButton* MakeRadio(int id, const QString& text);

    // A label (with the field as its buddy) and the field in one row of a grid.
    static void AddRow(QGridLayout* grid, int row, const QString& label, QWidget* field);
    static QGroupBox* Group(const QString& title, QLayout* layout);

    // The frames several pages share.
    QGroupBox* HolderReferenceGroup();
    // "Certificate Holder Authorization" with the two data group boxes; extra widgets
    // go into a second row; below them the rights of AT and ST hierarchies, grouped as
    // operators know them (shown by ShowTerminalType).
    QGroupBox* AuthorizationGroup(const std::vector<QWidget*>& extra = {});
    // The issuer's values shown read-only: algorithm, key size, dates, CAR, key file.
    QGroupBox* IssuerGroup(const QString& title);
    // Two date pickers labelled "Effective date" and "Expiration date" in the grid.
    void AddValidityRows(QGridLayout* grid, int firstRow);

    // The tab order of the controls, in the order given.
    void SetTabOrder(std::initializer_list<int> ids);

private:
    // The rights boxes of an AT or ST hierarchy, in frames by group.
    QWidget* RightsPanel(TerminalType type);

    QtControls m_controls;
    // What each terminal type shows in the authorization group.
    std::map<TerminalType, std::vector<QWidget*>> m_typeWidgets;
    std::vector<int> m_buttonIds;
    std::vector<QWidget*> m_tabChain;
    QStringList m_clean;
};
