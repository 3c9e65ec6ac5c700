#pragma once
// "Logger": chooses which of a connection's three logs (raw, parsed,
// combined) are written and where.
//
// Every change goes into the connection at once, before "Apply", and
// "Cancel" or a close of the window keep it:
//   - a box checked with a path shown turns its log on with that path; with
//     no path it shows its message and stays unchecked;
//   - an unchecked box turns its log off; the path stays with the
//     connection;
//   - "Browse" asks for a file (a save-file dialog proposing the caption's
//     file name in the working directory, with a prompt before an existing
//     file is chosen, although logs append to it). A regular file, or a new
//     file in an existing folder, is created when missing, shown, and its
//     log turned on; anything else (a folder, a FIFO, a device) gets an
//     error box and changes nothing.
// "Apply" ends the modal loop with wxID_OK while any log is on, and shows
// kNoLoggingOptionMessage otherwise. The path fields are read-only.
//
// Threads: GUI thread only. The log writers on other threads see each
// change as it is made (ToolDialogRules.h).

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "DialogHandlers.h"
#include "ToolDialogRules.h"

class CConnection;
class wxButton;
class wxCheckBox;
class wxFileDialog;
class wxTextCtrl;

enum LoggerSettingsDlgId : int {
    ID_LOGGER_RAW_CHECK = 6208,
    ID_LOGGER_PARSED_CHECK = 6210,
    ID_LOGGER_COMBINED_CHECK = 6211,
    ID_LOGGER_BROWSE_PARSED = 6212,
    ID_LOGGER_BROWSE_RAW = 6213,
    ID_LOGGER_BROWSE_COMBINED = 6214,
    ID_LOGGER_PATH_TEXT = 2002,
};

// The save-file dialog of a log's "Browse" (named "filedlg", in the working
// directory, with the choice's message, file name and filter).
std::unique_ptr<wxFileDialog> NewLogFileDialog(wxWindow* parent, const LogBrowseChoice& choice);

// Asks for a log file: the chosen full path, or empty when the user
// cancelled.
using LogPathChooser = std::function<std::string(wxWindow* parent, const LogBrowseChoice& choice)>;

class CLoggerSettingsDlg : public CQuarnDialog {
public:
    // connection: edited in place; not owned, it must outlive the dialog.
    CLoggerSettingsDlg(wxWindow* parent, CConnection& connection);

    // Replaces the file dialog that "Browse" shows (for tests).
    void SetPathChooser(LogPathChooser chooser) { m_fnChoosePath = std::move(chooser); }

    // The box, path field and "Browse" button of each log, in the order of
    // kLogKinds.
    std::array<wxCheckBox*, 3> m_aLogBoxes{};
    std::array<wxTextCtrl*, 3> m_aPathTexts{};
    std::array<wxButton*, 3> m_aBrowseButtons{};
    wxButton* m_oApplyButton = nullptr;
    wxButton* m_oCancelButton = nullptr;

private:
    void CreateControls();
    void LoadFromConnection();
    void ShowPath(LogKind kind, const std::string& path);
    void OnLogChecked(LogKind kind);
    void OnBrowse(LogKind kind);
    void OnApply(wxCommandEvent& event);

    CConnection& m_rConnection;
    // The paths the fields show, as bytes (a path need not be UTF-8).
    std::array<std::string, 3> m_aShownPaths;
    LogPathChooser m_fnChoosePath;
};
