// The game's meaning of a key (platform/program.h's gameKeyOf), as the rule
// of who may act takes it: what every host of a remote game feeds the rule.
#pragma once

#include <string>

#include "platform/program.h"
#include "platform/remote/remote_rule.h"

RemoteKey remoteKeyOf(GameKey key);
// A key of the game's keyboard ("\x1b" for Esc) while the game asks its
// question or not.
inline RemoteKey remoteKeyOf(const std::string& key, bool question)
{
    return remoteKeyOf(gameKeyOf(key, question));
}
