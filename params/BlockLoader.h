#pragma once

#include <string>

namespace zeltra {

class Form1;

// Takes a data block from the device into the controls, row by row.
class BlockLoader {
public:
    explicit BlockLoader(Form1& form);
    BlockLoader(const BlockLoader&) = delete;
    BlockLoader& operator=(const BlockLoader&) = delete;

    // rxHex: a copy of the received text, two hex digits per byte, byte 0 = 0x10.
    void decode(int block, const std::string& rxHex);

private:
    Form1& f_;
};

} // namespace zeltra
