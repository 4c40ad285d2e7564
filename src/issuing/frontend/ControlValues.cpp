/*
 * Keeps the state of dialog controls in maps keyed by control id. Reading an id without an entry
 * gives a default and adds nothing, while the functions that change a list create it when needed.
 * A list pairs its items with a selected index, -1 meaning none, so code that replaces or shifts
 * the items must also renew the index.
 */
#include "issuing/frontend/ControlValues.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// The return type comes from the fallback alone, so its type matters: a plain 0 for a date would
// narrow the stored 64-bit value to int.
template <typename Map, typename Value>
Value Lookup(const Map& map, int id, Value fallback)
{
    const auto entry = map.find(id);
    return entry == map.end() ? fallback : entry->second;
}

} // namespace

bool ControlValues::ListOrder(const std::string& left, const std::string& right)
{
    // Compared in place: sorting the country list at every start made copies by the thousand.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int l = lower(left[i]);
        const int r = lower(right[i]);
        if (l != r)
            return l < r;
    }
    // Reached when the common part is equal ignoring case: the shorter text goes first, so "dv"
    // precedes "DVCA". Texts differing only in case are ordered by their bytes, so just identical
    // texts count as equal.
    return left.size() != right.size() ? left.size() < right.size() : left < right;
}

int ControlValues::FindPrefix(const std::vector<std::string>& items, const std::string& prefix)
{
    // An empty prefix would otherwise match the first item.
    if (prefix.empty())
        return -1;
    const std::string wanted = Lowered(prefix);
    // The first match in list order wins: prefix "d" in DE, DK gives 0.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Lowered(items[i]).compare(0, wanted.size(), wanted) == 0)
            return static_cast<int>(i);
    return -1;
}

bool ControlValues::SelectItem(int id, const std::string& text)
{
    List& list = m_lists[id];
    const auto found = std::find(list.items.begin(), list.items.end(), text);
    // Needs an exact match, case included; without one the earlier selection stays, whereas
    // SelectListText clears it.
    if (found == list.items.end())
        return false;
    list.selected = static_cast<int>(found - list.items.begin());
    return true;
}

std::string ControlValues::GetText(int id) const
{
    return Lookup(m_texts, id, std::string());
}

bool ControlValues::GetCheck(int id) const
{
    return Lookup(m_checks, id, false);
}

std::int64_t ControlValues::GetDate(int id) const
{
    return Lookup(m_dates, id, std::int64_t{0});
}

int ControlValues::GetRadio(int firstId) const
{
    return Lookup(m_radios, firstId, 0);
}

const std::vector<std::string>& ControlValues::GetItems(int id) const
{
    // Static, because the caller receives a reference that must outlive this call.
    static const std::vector<std::string> none;
    const auto entry = m_lists.find(id);
    return entry == m_lists.end() ? none : entry->second.items;
}

int ControlValues::GetSelectedIndex(int id) const
{
    const auto entry = m_lists.find(id);
    return entry == m_lists.end() ? -1 : entry->second.selected;
}

std::string ControlValues::GetSelectedText(int id) const
{
    const auto entry = m_lists.find(id);
    if (entry == m_lists.end())
        return {};
    const List& list = entry->second;
    const bool valid = list.selected >= 0 && static_cast<std::size_t>(list.selected) < list.items.size();
    return valid ? list.items[static_cast<std::size_t>(list.selected)] : std::string();
}

void ControlValues::ResetList(int id, const std::vector<std::string>& items)
{
    std::vector<std::string> sorted = items;
    std::sort(sorted.begin(), sorted.end(), ListOrder);
    ResetListInOrder(id, sorted);
}

void ControlValues::ResetListInOrder(int id, const std::vector<std::string>& items)
{
    List& list = m_lists[id];
    list.items = items;
    // The old index would point at an unrelated item in the new list.
    list.selected = -1;
}

void ControlValues::AddListItem(int id, const std::string& item)
{
    List& list = m_lists[id];
    // Remembered as text because inserting shifts indexes: with DE selected at 1 in AT, DE, adding
    // BE moves it to 2.
    const std::string selected = GetSelectedText(id);
    // The binary search requires items already sorted by ListOrder, which ResetListInOrder does
    // not ensure.
    list.items.insert(std::upper_bound(list.items.begin(), list.items.end(), item, ListOrder), item);
    if (!selected.empty())
        SelectItem(id, selected);
}

void ControlValues::SelectListText(int id, const std::string& prefix)
{
    List& list = m_lists[id];
    list.selected = FindPrefix(list.items, prefix);
}
