// The names of the keys that type no plain character, in one table for every
// host: the name a replay script gives, the name the page's key events give
// and SDL's name, each beside what the keyboard buffer takes for the key.
#pragma once

#include <string>
#include <string_view>

enum class KeyNaming { script, page, window };

// The key that `name` names ("esc", "Escape", "Escape"; "f1", "F1", "F1");
// empty when it names none.
std::string namedKey(KeyNaming naming, std::string_view name);
// The name of `key`; empty when it has none.
std::string keyName(KeyNaming naming, const std::string& key);
