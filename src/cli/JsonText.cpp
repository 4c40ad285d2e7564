/*
 * Turns a JSON value into indented lines by walking its members and calling itself for nested
 * objects, one indent step deeper each time. At indent 0, {"a":{"b":[1,true]}} gives the line "a:"
 * and below it "  b: 1 yes".
 */
#include "cli/JsonText.h"

#include <string>

namespace {

std::string Scalar(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return "-";
    if (value.is_boolean())
        return value.get<bool>() ? "yes" : "no";
    // Numbers end up here, and so does an array or object inside an array, which is written as
    // compact JSON.
    return value.dump();
}

} // namespace

void WriteJsonAsText(std::ostream& out, const nlohmann::ordered_json& value, int indent)
{
    const std::string margin(static_cast<std::size_t>(indent) * 2, ' ');
    for (const auto& member : value.items()) {
        const auto& item = member.value();
        if (item.is_object()) {
            out << margin << member.key() << ":\n";
            WriteJsonAsText(out, item, indent + 1);
        } else if (item.is_array() && member.key() == "trace") {
            out << margin << member.key() << ":\n";
            // Each trace entry must be a string; get throws a type error for other kinds.
            for (const auto& line : item)
                out << margin << "  " << line.get<std::string>() << '\n';
        } else if (item.is_array()) {
            out << margin << member.key() << ":";
            for (const auto& element : item)
                out << ' ' << Scalar(element);
            out << '\n';
        } else {
            out << margin << member.key() << ": " << Scalar(item) << '\n';
        }
    }
}
