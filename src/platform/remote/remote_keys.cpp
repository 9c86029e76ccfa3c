// The game's keys as the rule of who may act takes them.
#include "platform/remote/remote_keys.h"

RemoteKey remoteKeyOf(GameKey key)
{
    switch (key) {
    case GameKey::giveUp:
        return RemoteKey::giveUp;
    case GameKey::newGame:
        return RemoteKey::newGame;
    case GameKey::yes:
        return RemoteKey::yes;
    case GameKey::no:
        return RemoteKey::no;
    case GameKey::other:
        break;
    }
    return RemoteKey::other;
}
