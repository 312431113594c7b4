#pragma once

#include <string>
#include <string_view>

namespace zeltra {

// What a save does when the path is a FIFO that nobody reads yet.
enum class FifoWithoutReader {
    Wait, // open waits for a reader, as a shell pipeline's writer does (the command-line tool)
    Fail, // the save fails at once, with "no reader" in its reason (the window, which must not hang)
};

struct FileWriteOptions {
    FifoWithoutReader fifoWithoutReader = FifoWithoutReader::Wait;
};

// Writes content to the file at path so that a failure part-way (a full disk, a crash, a kill)
// never costs what was there. What stands at the path decides how:
//  - nothing, or a regular file: the content goes to a temporary file beside it, reaches the
//    disk and is renamed into place; the path then holds the old file whole or the new one
//    whole, and an existing file keeps its permissions. The temporary file has no name until
//    just before the rename where the system allows that; otherwise, and for the moment before
//    the rename, it is called ".NAME.zeltra-PID-XXXXXX", and the next save of NAME removes
//    those whose writing process is gone;
//  - a FIFO or a character device: written in place, as a stream (no temporary file, nothing
//    replaced), so a pipeline reading the FIFO gets the content;
//  - a socket, a block device or a directory: refused, naming what it is.
// A symbolic link is followed: it stays a link and what it points to is written.
// On failure error says why, naming the path, in the system's words where it has them.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error,
                         const FileWriteOptions& options = {});

} // namespace zeltra
