/*
 * Runs the sender's and receiver's file operations one after another on a single Session, and
 * reduces them to a BatchResult that describes the last one. Session::Stopped carries an Escape
 * out of an operation to the loops here.
 */
#include "transfer/xmodem/batch.h"

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "screen/error_panel.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/xmodem/sender.h"

namespace xmodem {

BatchResult SendMarked(Session& s, const bool (&send)[kMaxMarkedFiles], bool ymodem, bool use1k) {
  BatchResult r;
  bool inBatch = false;  // a YMODEM file went through: the receiver's next start character may be here
  for (int n = 0; n < MarkedCount && n < kMaxMarkedFiles && !s.Stopped; ++n) {
    if (!send[n]) continue;  // damaged, and the user left it out
    const MarkedFile& m = MarkedFiles[n];
    s.Show.FileLine(m.FileName);
    if (EnterMarkedFolder(m.Folder) != dos::Ok) ShowError(ErrorCode::NoSuchFolder);
    r.LastName = m.FileName;
    r.Ok = SendFile(s, m.FileName, use1k, ymodem, !inBatch);
    inBatch = ymodem && r.Ok;
    r.Waited = r.Ok && !ymodem;
    if (r.Waited) {
      console::WriteLn();
      console::Write(base::Cp(" Une touche pour continuer ..."));
      WaitKey();
    }
  }
  // Only the last file sent decides: an earlier failure does not prevent the batch end, and with
  // no file sent Ok is still false.
  if (ymodem && r.Ok) {
    r.LastName.clear();
    r.Ok = SendBatchEnd(s);
  }
  return r;
}

BatchResult SendOne(Session& s, const std::string& name, bool ymodem, bool use1k) {
  BatchResult r{SendFile(s, name, use1k, ymodem), name, false};
  if (r.Ok && ymodem) {
    r.LastName.clear();
    r.Ok = SendBatchEnd(s);
  }
  return r;
}

BatchResult ReceiveBatch(Session& s) {
  BatchResult r;
  do {
    s.Show.Say(transfer::Note::ReadyForAFile);
    // Cleared each round, so a batch end or a failure before the header leaves it empty and ends
    // the loop.
    r.LastName.clear();
    r.Ok = ReceiveFiles(s, r.LastName, kModeCrc, true);
  } while (!s.Stopped && !s.Line.KeyPressed() && !r.LastName.empty());
  return r;
}

}  // namespace xmodem
