#include "toolkit/ComPortMap.h"

#include <filesystem>

namespace zeltra {

// Lists the entry names in /dev. An error stops the listing, so the map then sees fewer devices or
// none.
ComPortMap ComPortMap::fromSystem()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    return ComPortMap(processEnvironment(), std::move(names));
}

} // namespace zeltra
