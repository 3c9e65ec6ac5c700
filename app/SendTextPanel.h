#pragma once
// The send-text panel: the source panel of a workspace's "None" input mode.
// The user types a text or picks a file and sends it to the workspace's
// connection once or in a loop. The panel never writes to the connection:
// it posts each text as ID_SEND_TEXT to its owner (the sender area), from
// where it rises to the workspace window, which shows, logs and sends it.
//
// Repeated texts and files of kLargeFileSize bytes or more are sent by the
// two send threads (SendThreads.h), which the panel owns, starts and stops;
// they read the panel's inputs from a snapshot that the panel keeps current
// and hand their texts back to the GUI thread through the panel. The
// panel's state, its windows and its threads belong to the GUI thread.

#include <memory>
#include <string>

#include <wx/panel.h>

#include "SendThreads.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

// Control ids of the panel.
enum SendTextPanelId : int {
    ID_SENDTEXT_INTERVAL_CHOICE = 2007,
    ID_SENDTEXT_TEXT_CR_RADIO = 6186,
    ID_SENDTEXT_TEXT_RADIO = 6187,
    ID_SENDTEXT_FILE_RADIO = 6188,
    ID_SENDTEXT_SEND_BUTTON = 6227,
    ID_SENDTEXT_BROWSE_BUTTON = 6228,
    ID_SENDTEXT_LOOP_CHECK = 6229,
    ID_SENDTEXT_CLEAR_BUTTON = 6230,
};

class CSendTextPanel : public wxPanel, private ISendTextTarget {
public:
    CSendTextPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    ~CSendTextPanel() override;

    // Shows the mode's page, hides the others, focuses it and stores the mode.
    void SetMode(SendTextMode mode);
    SendTextMode GetMode() const { return m_nMode; }

    // Posts ID_SEND_TEXT (the bytes, int -1) to the owner. GUI thread.
    void PostSendText(const std::string& text);

    // The selected loop interval in milliseconds (0 when unreadable).
    int GetLoopInterval() const;
    // The text of the current mode's page (empty in the file mode), UTF-8.
    std::string GetModeText() const;

    // Stops the repeated text sending, waits for its thread's end and
    // relabels the send button "Send".
    void StopSending();
    // Stops the file sending and waits for its thread's end.
    void StopFileSending();
    // Sends the file named in the path field (once, in a loop, or in
    // pieces by the file send thread).
    void SendFile();

    bool IsTextIdle() const { return m_bTextIdle; }
    bool IsFileIdle() const { return m_bFileIdle; }
    // Both send threads have ended (or never ran).
    bool AreThreadsFinished() const;

    // Controls, for the workspace and for tests.
    wxTextCtrl* m_oFilePathCtrl = nullptr;
    wxTextCtrl* m_oTextCrCtrl = nullptr;
    wxTextCtrl* m_oTextCtrl = nullptr;
    wxButton* m_oClearButton = nullptr;
    wxButton* m_oSendButton = nullptr;
    wxChoice* m_oIntervalChoice = nullptr;
    wxCheckBox* m_oLoopCheck = nullptr;
    wxRadioButton* m_oTextCrRadio = nullptr;
    wxRadioButton* m_oTextRadio = nullptr;
    wxRadioButton* m_oFileRadio = nullptr;

private:
    void BuildControls();
    void OnBrowse(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnModeTextCr(wxCommandEvent& event);
    void OnModeText(wxCommandEvent& event);
    void OnModeFile(wxCommandEvent& event);
    void OnLoopToggled(wxCommandEvent& event);
    void OnIntervalChanged(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);

    // Starts the text send thread; false (after the error box) when it
    // cannot be created.
    bool StartTextThread(SendTextMode mode, const std::string& fileText);
    // Copies every input of the controls into the threads' snapshot.
    void RefreshInputs();
    void SetSendLabel(const wxString& label);

    // ISendTextTarget: called on the send threads; each posts to the GUI
    // thread.
    void PostSendText(std::shared_ptr<CPostedText> text) override;
    void PostSendError(const std::string& message) override;
    void PostFileSendFinished(unsigned serial) override;
    // GUI thread: a send thread's text goes to the workspace like one the
    // panel posts, then the thread may go on.
    void DeliverThreadText(const std::shared_ptr<CPostedText>& text);
    void OnFileSendFinished(unsigned serial);

    wxWindow* m_pOwner;
    wxPanel* m_oModePanel = nullptr;
    wxPanel* m_oFilePage = nullptr;
    wxPanel* m_oTextCrPage = nullptr;
    wxPanel* m_oTextPage = nullptr;

    std::string m_sFilePath;
    bool m_bTextIdle = true;
    bool m_bFileIdle = true;
    SendTextMode m_nMode = SEND_MODE_TEXT_CR;
    std::shared_ptr<CSendInputs> m_pInputs;
    std::unique_ptr<CFileSendThread> m_pFileSendThread;
    std::unique_ptr<CSendTextThread> m_pSendTextThread;

    wxDECLARE_EVENT_TABLE();
};
