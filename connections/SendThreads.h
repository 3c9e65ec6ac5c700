#pragma once
// The two threads of the send-text panel: CSendTextThread posts the panel's
// text again and again at the loop interval, CFileSendThread posts a large
// file in pieces of at most 256 bytes, once or again and again. Neither
// writes to a connection: each hands its texts to the panel's GUI thread
// (ISendTextTarget), which shows, logs and sends them.
//
// Threads: the panel owns each thread object and stops it with Stop (a flag,
// a wake-up of any wait, then a join) before it lets go of it; no thread
// outlives its panel. The threads never touch a window: they read a
// snapshot of the panel's inputs (CSendInputs), which the panel keeps
// current under its lock, and they report only through ISendTextTarget.
//
// A thread hands over one text at a time: it posts its next text only once
// the GUI thread has handled (or dropped) the one before, so even an
// interval of 0 keeps the GUI's event queue bounded.
//
// This code needs no window toolkit.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "RegularFile.h"
#include "SharedSnapshot.h"
#include "WorkerThread.h"

enum SendTextMode : int {
    SEND_MODE_TEXT_CR = -1, // the "Send Text with CR" text, followed by one carriage return
    SEND_MODE_TEXT = 0,     // the "Send Text without CR" text as it is
    SEND_MODE_FILE = 1,     // the file named in the panel
};

// A file of this many bytes or more is sent by the file send thread in
// pieces; a smaller one is sent as one text.
inline constexpr std::size_t kLargeFileSize = 2240;
// The most bytes of one piece of a large file.
inline constexpr std::size_t kFilePieceSize = 256;
// The pause after each piece of a large file, in milliseconds.
inline constexpr int kFilePiecePauseMs = 10;

// What the send threads read of the send-text panel.
struct SendTextInputs {
    SendTextMode mode = SEND_MODE_TEXT_CR;
    std::string textCr;   // the text of the "Send Text with CR" page (UTF-8)
    std::string text;     // the text of the "Send Text without CR" page (UTF-8)
    bool loop = false;    // "Loop" is checked
    int interval = 500;   // the loop interval, milliseconds
    std::string filePath; // the path of the file being sent
};

// The text of the mode's page: textCr, text, or nothing in the file mode.
std::string GetModeText(const SendTextInputs& inputs);

// The bytes up to the first zero byte among them.
std::string TextUpToZero(const char* data, std::size_t length);

// The panel's inputs, shared with its threads. The panel writes them on
// each change; the threads read a copy. Any thread.
using CSendInputs = CSharedSnapshot<SendTextInputs>;

// The stop flag and the hand-over count of one send thread.
struct SendThreadSignal {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    unsigned outstanding = 0; // texts posted and not yet handled
};

// One text that a send thread hands to the GUI thread. Releasing it (or
// calling Handled) lets the thread go on with its next text.
class CPostedText {
public:
    CPostedText(std::string text, std::shared_ptr<SendThreadSignal> signal);
    ~CPostedText();
    CPostedText(const CPostedText&) = delete;
    CPostedText& operator=(const CPostedText&) = delete;

    const std::string& Text() const { return m_sText; }
    // False once the thread that posted the text has been told to stop: a
    // stopped sender's text is dropped.
    bool IsWanted() const;
    // The GUI thread is done with the text. Called more than once, it counts
    // once.
    void Handled();

private:
    std::string m_sText;
    std::shared_ptr<SendThreadSignal> m_pSignal;
    std::atomic<bool> m_bHandled{false};
};

// What the send threads report to; the send-text panel. Every call comes
// from a send thread and must return at once (post to the GUI thread).
class ISendTextTarget {
public:
    virtual ~ISendTextTarget() = default;

    // A text for the workspace (ID_SEND_TEXT): show, log and send it, then
    // release it.
    virtual void PostSendText(std::shared_ptr<CPostedText> text) = 0;
    // A message for an error box.
    virtual void PostSendError(const std::string& message) = 0;
    // The file send thread with this serial number ended after its pass
    // because "Loop" is unchecked: the panel's file sending is idle again.
    virtual void PostFileSendFinished(unsigned serial) = 0;
};

class CSendThreadBase {
public:
    CSendThreadBase(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval);
    virtual ~CSendThreadBase();
    CSendThreadBase(const CSendThreadBase&) = delete;
    CSendThreadBase& operator=(const CSendThreadBase&) = delete;

    // Starts the thread; false when it cannot be created. Once only.
    bool Run();
    // Asks the thread to stop and wakes it from any wait; returns at once.
    void RequestStop();
    // RequestStop, then waits for the thread's end. Safe to call again.
    void Stop();
    // The thread's body has returned (or it never ran).
    bool IsFinished() const { return !m_oWorker.IsRunning(); }
    // A number no other send thread of this run has.
    unsigned Serial() const { return m_nSerial; }
    int Interval() const { return m_nInterval.load(); }

protected:
    // The thread's body.
    virtual void Entry() = 0;

    bool StopRequested() const;
    // Waits the given milliseconds; false when a stop came first.
    bool Sleep(int milliseconds);
    // Hands one text to the target and waits until it has been handled;
    // false when a stop came first.
    bool PostAndWait(const std::string& text);

    ISendTextTarget& m_rTarget;
    std::shared_ptr<const CSendInputs> m_pInputs;
    // The pause between texts or passes, milliseconds.
    std::atomic<int> m_nInterval;

private:
    std::shared_ptr<SendThreadSignal> m_pSignal;
    CWorkerThread m_oWorker;
    bool m_bRan = false;
    unsigned m_nSerial;
};

// Posts the panel's text (or a small file's content) until it is stopped.
class CSendTextThread final : public CSendThreadBase {
public:
    CSendTextThread(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval,
                    SendTextMode mode);
    ~CSendTextThread() override;

    // The text sent in SEND_MODE_FILE; set it before Run.
    void SetText(const std::string& text) { m_sText = text; }
    SendTextMode Mode() const { return m_nMode; }

    // The text of one post: the stored text in SEND_MODE_FILE, else the
    // current text of the panel's mode, with one carriage return after it
    // when the thread was started in SEND_MODE_TEXT_CR.
    std::string TextToPost() const;

protected:
    void Entry() override;

private:
    // Posts TextToPost; false when stopped.
    bool PostSendText();

    std::string m_sText;
    SendTextMode m_nMode;
};

// Posts the file named by the panel in pieces, once, or pass after pass
// while "Loop" is checked.
class CFileSendThread final : public CSendThreadBase {
public:
    CFileSendThread(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval);
    ~CFileSendThread() override;

    // One pass over the file: pieces of at most kFilePieceSize bytes, each
    // up to its first zero byte, kFilePiecePauseMs apart. False (after
    // posting "Unable to open selected file.") when the file cannot be
    // opened.
    bool SendFileOnce(const std::string& path);

protected:
    void Entry() override;
};
