#pragma once

#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "issuing/frontend/DataExchange.h"

class QComboBox;
class QRadioButton;
class QString;
class QWidget;

// The controls of one page form, reached by their control ids: the data exchange of the
// page logic over real widgets. Edit fields are QLineEdit (or a SerialEdit), static texts
// QLabel, lists sorted QComboBox, check boxes QCheckBox, radio groups QRadioButton and
// dates DatePicker.
class QtControls : public DataExchange {
public:
    void Add(int id, QWidget* widget);
    void AddRadioGroup(int firstId, std::vector<QRadioButton*> buttons);
    // A static text that shows a date the page logic writes as "dd.mm.yy": shown in the
    // format of the date pickers, read back as written.
    static void ShowAsDate(QWidget* label);
    QWidget* Widget(int id) const;
    // What every input control shows, in the order of the ids: equal lists mean that
    // nothing was changed.
    QStringList Values() const;

    void ResetList(int id, const std::vector<std::string>& items) override;
    void ResetListInOrder(int id, const std::vector<std::string>& items) override;
    void AddListItem(int id, const std::string& item) override;

    // Line breaks as the page logic writes them ("\r\n") become plain ones; a text that is
    // not UTF-8 (from a received file) is shown as Windows-1252.
    static QString ToQt(const std::string& text);
    // The text a control shows, as bytes: what it was given when the operator left it alone.
    static std::string FromQt(const QWidget& widget, const QString& shown);

protected:
    std::string ReadText(int id) override;
    void WriteText(int id, const std::string& value) override;
    int ReadListIndex(int id) override;
    void WriteListIndex(int id, int index) override;
    std::string ReadListText(int id) override;
    void SelectListText(int id, const std::string& prefix) override;
    bool ReadCheck(int id) override;
    void WriteCheck(int id, bool value) override;
    int ReadRadio(int firstId) override;
    void WriteRadio(int firstId, int index) override;
    std::int64_t ReadDate(int id) override;
    void WriteDate(int id, std::int64_t timestamp) override;
    void Prompt(int id, const std::string& text) override;

private:
    template <typename T>
    T* Get(int id) const;
    QComboBox* List(int id) const;
    static std::vector<std::string> Items(const QComboBox& list);

    std::map<int, QWidget*> m_widgets;
    std::map<int, std::vector<QRadioButton*>> m_radioGroups;
};
