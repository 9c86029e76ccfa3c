// A program's command line as one table: each option a row with its name,
// the value it takes, its line of --help and what it sets in the program's
// choices. The window program and chess-replay each parse theirs so.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

template <class Choices> struct OptionRow {
    const char* name;
    const char* value;  // the value's name in --help; nullptr: the option takes none
    const char* help;
    // Sets the option; returns an error text for a bad value, else "".
    std::function<std::string(Choices&, const std::string&)> apply;
};

// The apply of an option that takes no value and turns its choice on.
inline std::string setFlag(bool& flag)
{
    flag = true;
    return {};
}

// -h is the one short name: that of --help.
inline constexpr const char* helpAlias = "-h";

// Parses `arguments` (--name value, --name=value) into `choices`; an argument
// that is no option goes to `operand`, or is an error without one. Returns
// one line for the user, empty when the command line is good.
template <class Choices>
std::string
parseCommandLine(const std::vector<OptionRow<Choices>>& table,
                 const std::vector<std::string>& arguments, Choices& choices,
                 const std::function<std::string(Choices&, const std::string&)>& operand = nullptr)
{
    std::string error;
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        std::string name = arguments[i], value;
        bool hasValue = false;
        if (operand && (name == "-" || name.empty() || name[0] != '-')) {
            error = operand(choices, name);
            continue;
        }
        if (const auto equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& r) {
            return name == r.name || (name == helpAlias && r.name == std::string("--help"));
        });
        if (row == table.end()) {
            error = name.rfind("-", 0) == 0 ? "unknown option '" + name + "'"
                                            : "unexpected argument '" + name + "'";
        } else if (row->value && !hasValue && i + 1 == arguments.size()) {
            error = name + " needs a value (" + row->value + ")";
        } else if (!row->value && hasValue) {
            error = name + " takes no value";
        } else {
            if (row->value && !hasValue)
                value = arguments[++i];
            error = row->apply(choices, value);
        }
    }
    // One line on the terminal, whatever the arguments held.
    for (char& c : error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return error;
}

// The table's lines of --help, the names in a column of at least `width`.
template <class Choices>
std::string optionLines(const std::vector<OptionRow<Choices>>& table, std::size_t width = 20)
{
    std::string text;
    for (const auto& row : table) {
        const std::string alias =
            row.name == std::string("--help") ? helpAlias + std::string(", ") : "";
        std::string left =
            "  " + alias + row.name + (row.value ? std::string(" ") + row.value : "");
        left.resize(std::max<std::size_t>(left.size() + 2, width), ' ');
        text += left + row.help + "\n";
    }
    return text;
}
