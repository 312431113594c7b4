#include "toolkit/ComPortMap.h"

namespace zeltra {

// Leaves the device lists empty, so device() answers with the system's own COMn names.
ComPortMap ComPortMap::fromSystem()
{
    ComPortMap map(processEnvironment(), {});
    map.systemNumbers_ = true;
    return map;
}

} // namespace zeltra
