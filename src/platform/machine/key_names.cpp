// The table of key names the hosts and the script reader share.
#include "platform/machine/key_names.h"

#include <vector>

#include "platform/machine/keyboard.h"

namespace {

// Translates between a key's name in one of three namings and the string the keyboard buffer holds
// for that key. Both directions scan one shared table from the top and take the first row that
// fits. A row may lack a name in some namings, and both lookups step around such gaps, so an empty
// result means that nothing matched.
struct NamedKey {
    std::string script, page, window;  // empty where the naming has no name for it
    std::string key;
};

// The table is built at the first call and not altered afterwards, so references into its rows
// stay good.
const std::vector<NamedKey>& namedKeys()
{
    static const std::vector<NamedKey> keys = [] {
        // The page and the window deliver a blank and '#' as typed text.
        std::vector<NamedKey> made = {
            {"esc", "Escape", "Escape", "\x1b"},
            {"enter", "Enter", "Return", "\r"},
            {"space", "", "", " "},
            {"backspace", "Backspace", "Backspace", "\b"},
            {"tab", "Tab", "Tab", "\t"},
            {"up", "ArrowUp", "Up", extendedKey(scanCode::up)},
            {"down", "ArrowDown", "Down", extendedKey(scanCode::down)},
            {"left", "ArrowLeft", "Left", extendedKey(scanCode::left)},
            {"right", "ArrowRight", "Right", extendedKey(scanCode::right)},
            {"home", "Home", "Home", extendedKey(scanCode::home)},
            {"end", "End", "End", extendedKey(scanCode::end)},
            {"pageup", "PageUp", "PageUp", extendedKey(scanCode::pageUp)},
            {"pagedown", "PageDown", "PageDown", extendedKey(scanCode::pageDown)},
            {"insert", "Insert", "Insert", extendedKey(scanCode::insert)},
            {"delete", "Delete", "Delete", extendedKey(scanCode::del)},
            {"hash", "", "", "#"},  // '#' starts a comment in a script
        };
        // The scan codes follow on from F1, so F10 gets 0x3B + 10 - 1 = 0x44.
        for (int number = 1; number <= 10; ++number) {
            const std::string digits = std::to_string(number);
            made.push_back({"f" + digits, "F" + digits, "F" + digits,
                            extendedKey(static_cast<char>(scanCode::f1 + number - 1))});
        }
        return made;
    }();
    return keys;
}

const std::string& nameIn(KeyNaming naming, const NamedKey& named)
{
    switch (naming) {
    case KeyNaming::script:
        return named.script;
    case KeyNaming::page:
        return named.page;
    case KeyNaming::window:
        break;
    }
    return named.window;
}

}  // namespace

std::string namedKey(KeyNaming naming, std::string_view name)
{
    // Without this test an empty name in the page or window naming would match the row of the
    // blank and return " ".
    if (name.empty())
        return {};
    for (const NamedKey& named : namedKeys())
        if (nameIn(naming, named) == name)
            return named.key;
    return {};
}

std::string keyName(KeyNaming naming, const std::string& key)
{
    // A row without a name in this naming is passed over: "#" gives "hash" for a script and an
    // empty string for the page.
    for (const NamedKey& named : namedKeys())
        if (named.key == key && !nameIn(naming, named).empty())
            return nameIn(naming, named);
    return {};
}
