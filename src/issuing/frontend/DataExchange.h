#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Moves values between a page's controls and its fields, in the direction set with
// SetSaving: saving reads the controls into the fields (with the checks and their prompts),
// otherwise the fields are written to the controls. Each exchange returns false when a
// check failed; the prompt has then been shown and the focus moved to the control.
//
// The front ends implement the control primitives; the checks and prompts live here so
// that every front end behaves alike.
class DataExchange {
public:
    virtual ~DataExchange() = default;

    void SetSaving(bool saving) { m_saving = saving; }
    bool IsSaving() const { return m_saving; }

    // Edit fields and static texts.
    bool Text(int id, std::string& value);
    // Saving: the text of the field named field has at most max characters ("Please enter no
    // more than %1 characters for the %2.").
    bool MaxChars(int id, const std::string& value, int max, const char* field);
    // An edit field holding an unsigned decimal ("Please enter a positive integer.").
    bool Number(int id, std::uint32_t& value);
    // A serial number: a number written with the leading zeros it was typed with.
    bool Serial(int id, std::uint32_t& value, std::uint8_t& digits);
    // Saving: min <= value <= max ("Please enter an integer between %1 and %2.").
    bool Range(int id, std::uint32_t value, std::uint32_t min, std::uint32_t max);
    // A sorted drop-down list by the index of its selected item (-1: none).
    bool ListIndex(int id, int& index);
    // A sorted drop-down list by text: writing selects the first item that begins with the
    // text (none when no item does); reading takes the selected item's text (empty: none).
    bool ListText(int id, std::string& text);
    bool Check(int id, bool& value);
    // A radio group by the index of the chosen button, firstId being the group's first button.
    bool Radio(int firstId, int& index);
    // A date picker: seconds since 1970 UTC, the time of day kept.
    bool Date(int id, std::int64_t& timestamp);

    // The items of a list control (the list sorts them; afterwards nothing is selected) and
    // one added item (the selection stays on the item it was on).
    virtual void ResetList(int id, const std::vector<std::string>& items) = 0;
    // The same with the items in the given order: a list whose positions are stored.
    virtual void ResetListInOrder(int id, const std::vector<std::string>& items) = 0;
    virtual void AddListItem(int id, const std::string& item) = 0;

    static std::string MaxCharsPrompt(int max, const char* field);
    static std::string NumberPrompt();
    static std::string RangePrompt(std::uint32_t min, std::uint32_t max);

protected:
    virtual std::string ReadText(int id) = 0;
    virtual void WriteText(int id, const std::string& value) = 0;
    virtual int ReadListIndex(int id) = 0;
    virtual void WriteListIndex(int id, int index) = 0;
    virtual std::string ReadListText(int id) = 0;
    virtual void SelectListText(int id, const std::string& prefix) = 0;
    virtual bool ReadCheck(int id) = 0;
    virtual void WriteCheck(int id, bool value) = 0;
    virtual int ReadRadio(int firstId) = 0;
    virtual void WriteRadio(int firstId, int index) = 0;
    virtual std::int64_t ReadDate(int id) = 0;
    virtual void WriteDate(int id, std::int64_t timestamp) = 0;
    // Shows the prompt of a failed check with the warning icon and focuses the control.
    virtual void Prompt(int id, const std::string& text) = 0;

private:
    bool m_saving = false;
};
