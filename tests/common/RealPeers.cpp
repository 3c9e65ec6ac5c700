#include "RealPeers.h"

#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"

namespace {

bool IsSet(const char* name, const char* value)
{
    const char* text = std::getenv(name);
    return text && std::strcmp(text, value) == 0;
}

} // namespace

bool PeersRequired()
{
    return IsSet("CI", "true") || IsSet("CI", "1") || IsSet("QUARN_REQUIRE_PEERS", "1");
}

bool ProgramInstalled(const std::string& program)
{
    return !ChildProcess::Find(program).empty();
}
