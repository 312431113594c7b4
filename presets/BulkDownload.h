#pragma once

#include <string_view>

namespace zeltra {

class Form1;

// Code 71: the whole parameter set in one frame, written on every tick of Timer4 without the
// poll handshake, until the device acknowledges it. The frame itself is buildBulkFrame.

// What the progress label shows while a file is imported.
inline constexpr std::string_view ImportCaption = "请稍后正在导出数据......";

// Stores the code and starts Timer4; nothing else (the counters and the view stay as they are).
void startBulkDownload(Form1& form);

// The acknowledgement 35 82 13 while code 71 is pending: the pages come back after a short
// "导入成功". PendingCommand keeps 71.
void bulkDownloadAcknowledged(Form1& form);

// The download failed, or another code replaced it: a file import's loading view must not
// outlive it, or the pages stay hidden and EQ edits unsent until the next load.
void bulkDownloadEnded(Form1& form);

} // namespace zeltra
