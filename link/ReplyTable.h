#pragma once

#include "link/CodeOwners.h"

#include <string_view>
#include <vector>

namespace zeltra {

// The acknowledgement of a command code: the leading characters of the received hex text
// that answer it (six where only group and not item are compared).
struct Acknowledgement {
    int code;
    std::string_view reply;
    Sender sender;
};

const std::vector<Acknowledgement>& acknowledgements();

} // namespace zeltra
