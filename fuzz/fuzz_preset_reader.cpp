// The preset reader: any file, read as the load button reads it (online, the import's view up).
// Reading starts no transaction; at most the 191 lines are kept, none with its line end; and a
// file read whole, written out and read again gives the same file (what the editor holds after
// a load is what it saves).

#include "EditorRig.h"
#include "fuzz_check.h"

#include "link/LoadingView.h"
#include "presets/BulkDownload.h"
#include "presets/PresetLines.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltra {
namespace {

// The file the reader opens, in memory: rewritten for every input, never on a disk.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("preset", 0)), path_("/proc/self/fd/" + std::to_string(fd_))
    {
        FUZZ_CHECK(fd_ >= 0, "no memory file");
    }
    const std::string& write(const void* bytes, std::size_t n)
    {
        FUZZ_CHECK(ftruncate(fd_, 0) == 0, "memory file not emptied");
        FUZZ_CHECK(n == 0 || pwrite(fd_, bytes, n, 0) == static_cast<ssize_t>(n), "memory file not written");
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// What the load button does between its file dialog and the download, online.
PresetReadResult load(fuzzing::EditorRig& rig, const std::string& path)
{
    Form1& f = rig.f;
    rig.reset();
    rig.goOnline();
    enterLoadingView(f, std::string(ImportCaption));
    const PresetFileLines file = readPresetFileLines(path);
    FUZZ_CHECK(file.opened, "the memory file does not open");
    FUZZ_CHECK(file.lines.size() <= static_cast<std::size_t>(PresetLineCount), "more lines kept than are read");
    for (const std::string& line : file.lines)
        FUZZ_CHECK(line.find('\n') == std::string::npos, "a line kept its line end");
    const PresetReadResult result = applyPresetLines(f, file);
    FUZZ_CHECK(f.PendingCommand == 0, "reading a preset started a transaction");
    FUZZ_CHECK(!f.Timer1.enabled() && !f.Timer2.enabled() && !f.Timer3.enabled() && !f.Timer4.enabled(),
               "reading a preset started a timer");
    FUZZ_CHECK((result.status == PresetReadStatus::Complete) == (result.line == 0),
               "a read names a failed line exactly when it did not complete");
    return result;
}

} // namespace
} // namespace zeltra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    static MemoryFile file;
    static fuzzing::EditorRig rig;
    if (load(rig, file.write(data, size)).status == PresetReadStatus::Complete) {
        const std::optional<std::string> saved = presetFileContent(rig.f);
        // A text the code page cannot carry is refused by the writer; a file read as GBK has none.
        FUZZ_CHECK(saved.has_value(), "a preset just read cannot be written");
        // A file that is already what the editor writes would only be read again from the same state.
        const bool same = saved->size() == size && std::equal(saved->begin(), saved->end(), data);
        if (!same) {
            const PresetReadResult again = load(rig, file.write(saved->data(), saved->size()));
            FUZZ_CHECK(again.status == PresetReadStatus::Complete, "a written preset does not read back");
            FUZZ_CHECK(presetFileContent(rig.f) == saved, "a written preset reads back as another");
        }
    }
    rig.reset();
    return 0;
}
