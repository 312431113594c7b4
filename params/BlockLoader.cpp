#include "params/BlockLoader.h"

#include "form/Form1.h"

namespace zeltra {

BlockLoader::BlockLoader(Form1& form) : f_(form) {}

void BlockLoader::decode(int, const std::string&) {}

} // namespace zeltra
