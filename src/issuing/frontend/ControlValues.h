#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "issuing/frontend/DataExchange.h"

// A page's controls held in memory: what the command line and the tests use in place of a
// dialog. Lists keep their items sorted as the window's sorted lists do.
class ControlValues : public DataExchange {
public:
    // What an operator does with the controls.
    void SetText(int id, const std::string& value) { m_texts[id] = value; }
    void SetCheck(int id, bool value) { m_checks[id] = value; }
    void SetDate(int id, std::int64_t value) { m_dates[id] = value; }
    void SetRadio(int firstId, int index) { m_radios[firstId] = index; }
    // Selects the item with exactly this text; false (selection unchanged) when there is none.
    bool SelectItem(int id, const std::string& text);
    void SelectIndex(int id, int index) { m_lists[id].selected = index; }

    // What the controls show.
    std::string GetText(int id) const;
    bool GetCheck(int id) const;
    std::int64_t GetDate(int id) const;
    int GetRadio(int firstId) const;
    const std::vector<std::string>& GetItems(int id) const;
    int GetSelectedIndex(int id) const;
    std::string GetSelectedText(int id) const;

    // The prompts of failed checks, in the order shown: control id and text.
    const std::vector<std::pair<int, std::string>>& Prompts() const { return m_prompts; }

    void ResetList(int id, const std::vector<std::string>& items) override;
    void ResetListInOrder(int id, const std::vector<std::string>& items) override;
    void AddListItem(int id, const std::string& item) override;

    // The order of a sorted list: letter case ignored, then byte order.
    static bool ListOrder(const std::string& left, const std::string& right);
    // The index of the first item that begins with prefix (letter case ignored); -1 when
    // none does or the prefix is empty.
    static int FindPrefix(const std::vector<std::string>& items, const std::string& prefix);

protected:
    std::string ReadText(int id) override { return GetText(id); }
    void WriteText(int id, const std::string& value) override { m_texts[id] = value; }
    int ReadListIndex(int id) override { return GetSelectedIndex(id); }
    void WriteListIndex(int id, int index) override { SelectIndex(id, index); }
    std::string ReadListText(int id) override { return GetSelectedText(id); }
    void SelectListText(int id, const std::string& prefix) override;
    bool ReadCheck(int id) override { return GetCheck(id); }
    void WriteCheck(int id, bool value) override { m_checks[id] = value; }
    int ReadRadio(int firstId) override { return GetRadio(firstId); }
    void WriteRadio(int firstId, int index) override { m_radios[firstId] = index; }
    std::int64_t ReadDate(int id) override { return GetDate(id); }
    void WriteDate(int id, std::int64_t value) override { m_dates[id] = value; }
    void Prompt(int id, const std::string& text) override { m_prompts.emplace_back(id, text); }

private:
    struct List {
        std::vector<std::string> items;
        int selected = -1;
    };

    std::map<int, std::string> m_texts;
    std::map<int, bool> m_checks;
    std::map<int, std::int64_t> m_dates;
    std::map<int, int> m_radios;
    std::map<int, List> m_lists;
    std::vector<std::pair<int, std::string>> m_prompts;
};
