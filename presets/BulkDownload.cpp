#include "presets/BulkDownload.h"

#include "form/Form1.h"
#include "link/LoadingView.h"

namespace zeltra {

namespace {
constexpr int BulkCode = 71;
} // namespace

void startBulkDownload(Form1& f)
{
    f.PendingCommand = BulkCode;
    f.Timer4.setEnabled(true);
}

void bulkDownloadAcknowledged(Form1& f)
{
    f.EqSendEnabled = true;
    f.RxHex.clear();
    f.Timer4.setEnabled(false);
    f.Label9.setCaption("导入成功");
    f.scheduler.wait(100);
    f.Label9.setVisible(false);
    f.XTab1.setVisible(true);
    f.PollCount = f.SendCount = 0;
}

void bulkDownloadEnded(Form1& f)
{
    // Timer4 also stops this way when a poll's ready reply wakes it during another transaction
    // (a connect load, a recall): their views are not the import's and stay.
    if (f.Label9.visible() && f.Label9.caption() == ImportCaption) leaveLoadingView(f);
}

} // namespace zeltra
