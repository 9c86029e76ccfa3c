// The one table of key names: a script's name, the page's key name and SDL's
// name of the window's key all give the same key, and the script name is read
// back from it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/machine/key_names.h"
#include "platform/machine/keyboard.h"
#include "platform/script/input_script.h"

TEST(Keys, EveryNamingOfAKeyGivesTheSameKey)
{
    struct Row {
        const char* script;
        const char* page;
        SDL_Keycode window;
        std::string key;
    };
    const Row rows[] = {
        {"esc", "Escape", SDLK_ESCAPE, "\x1b"},
        {"enter", "Enter", SDLK_RETURN, "\r"},
        {"backspace", "Backspace", SDLK_BACKSPACE, "\b"},
        {"tab", "Tab", SDLK_TAB, "\t"},
        {"up", "ArrowUp", SDLK_UP, extendedKey(scanCode::up)},
        {"left", "ArrowLeft", SDLK_LEFT, extendedKey(scanCode::left)},
        {"pagedown", "PageDown", SDLK_PAGEDOWN, extendedKey(scanCode::pageDown)},
        {"delete", "Delete", SDLK_DELETE, extendedKey(scanCode::del)},
        {"f1", "F1", SDLK_F1, extendedKey(scanCode::f1)},
        {"f10", "F10", SDLK_F10, extendedKey(scanCode::f1 + 9)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(scriptKey(row.script), row.key);
        EXPECT_EQ(namedKey(KeyNaming::page, row.page), row.key);
        EXPECT_EQ(namedKey(KeyNaming::window, SDL_GetKeyName(row.window)), row.key);
        EXPECT_EQ(scriptKeyName(row.key), row.script);
    }
    // Keys the page and the window deliver as typed text, or not at all.
    EXPECT_EQ(scriptKey("space"), " ");
    EXPECT_EQ(scriptKeyName("#"), "hash");
    EXPECT_EQ(namedKey(KeyNaming::window, SDL_GetKeyName(SDLK_SPACE)), "");
    EXPECT_EQ(namedKey(KeyNaming::window, SDL_GetKeyName(SDLK_F11)), "");
    EXPECT_EQ(namedKey(KeyNaming::page, ""), "");
    EXPECT_EQ(scriptKey("f11"), "");
}
