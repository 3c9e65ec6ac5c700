#include "LoggerSettingsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "TextFormat.h"
#include "ToolDialogParts.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kLoggerBorder = 5;
constexpr int kPathWidth = 330;
constexpr int kLoggerLineWidth = 520;

struct LogControls {
    int checkId;
    const char* checkLabel;
    const char* pathLabel;
    int browseId;
};

const LogControls& LogControlsOf(LogKind kind)
{
    static const LogControls raw{ID_LOGGER_RAW_CHECK, "Log generated raw NMEA sentences in a separate file",
                                 "Log file path for raw NMEA sentences:", ID_LOGGER_BROWSE_RAW};
    static const LogControls parsed{ID_LOGGER_PARSED_CHECK, "Log generated parsed NMEA sentences in a separate file",
                                    "Log file path for parsed NMEA sentences:", ID_LOGGER_BROWSE_PARSED};
    static const LogControls combined{ID_LOGGER_COMBINED_CHECK,
                                      "Log generated raw and parsed NMEA sentences in same file",
                                      "Log file path for raw and parsed NMEA sentences:", ID_LOGGER_BROWSE_COMBINED};
    switch (kind) {
    case LogKind::Raw: return raw;
    case LogKind::Parsed: return parsed;
    case LogKind::Combined: break;
    }
    return combined;
}

std::size_t LogIndex(LogKind kind)
{
    return static_cast<std::size_t>(kind);
}

std::string ShowLogFileDialog(wxWindow* parent, const LogBrowseChoice& choice)
{
    const std::unique_ptr<wxFileDialog> dialog = NewLogFileDialog(parent, choice);
    if (dialog->ShowModal() != wxID_OK)
        return "";
    return std::string(dialog->GetPath().fn_str());
}

} // namespace

std::unique_ptr<wxFileDialog> NewLogFileDialog(wxWindow* parent, const LogBrowseChoice& choice)
{
    return std::make_unique<wxFileDialog>(parent, wxGetTranslation(choice.message), wxGetCwd(),
                                          ToDisplayText(choice.defaultName), choice.wildcard,
                                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                                          "filedlg");
}

CLoggerSettingsDlg::CLoggerSettingsDlg(wxWindow* parent, CConnection& connection)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("Logger"), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_rConnection(connection),
      m_fnChoosePath(ShowLogFileDialog)
{
    CreateControls();
    LoadFromConnection();
    BindCloseSkip(*this);
    BindCancelEndModal(*this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CLoggerSettingsDlg::OnApply, this, wxID_OK);
    for (LogKind kind : kLogKinds) {
        m_aLogBoxes[LogIndex(kind)]->Bind(wxEVT_CHECKBOX, [this, kind](wxCommandEvent&) { OnLogChecked(kind); });
        m_aBrowseButtons[LogIndex(kind)]->Bind(wxEVT_BUTTON, [this, kind](wxCommandEvent&) { OnBrowse(kind); });
    }
}

void CLoggerSettingsDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const std::string title = StringFormat("Logger settings for %s.", m_rConnection.GetCaption().c_str());
    AddDialogHeader(this, top, ID_HEADER_BITMAP, "logger_32x32", {ToDisplayText(title)}, kLoggerLineWidth);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("NMEA Sentences Logger Option"));
    wxWindow* box = group->GetStaticBox();
    for (LogKind kind : kLogKinds) {
        auto* check = new wxCheckBox(box, LogControlsOf(kind).checkId, wxGetTranslation(LogControlsOf(kind).checkLabel));
        check->SetFont(DialogLabelFont());
        group->Add(check, 0, wxALL, kLoggerBorder);
        m_aLogBoxes[LogIndex(kind)] = check;
    }
    auto* grid = new wxFlexGridSizer(3);
    for (LogKind kind : kLogKinds) {
        auto* label = new wxStaticText(box, ID_STATIC_LABEL, wxGetTranslation(LogControlsOf(kind).pathLabel));
        label->SetFont(DialogLabelFont());
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, kLoggerBorder);
        auto* path = new wxTextCtrl(box, ID_LOGGER_PATH_TEXT, wxEmptyString, wxDefaultPosition,
                                    wxSize(kPathWidth, -1), wxTE_READONLY | wxTE_PROCESS_TAB);
        grid->Add(path, 0, wxALIGN_CENTER_VERTICAL | wxALL, kLoggerBorder);
        m_aPathTexts[LogIndex(kind)] = path;
        auto* browse = new wxButton(box, LogControlsOf(kind).browseId, wxGetTranslation("Browse"));
        grid->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, kLoggerBorder);
        m_aBrowseButtons[LogIndex(kind)] = browse;
    }
    group->Add(grid, 0, wxALL, kLoggerBorder);
    top->Add(group, 0, wxEXPAND | wxALL, kLoggerBorder);

    const DialogButtons buttons = AddOkCancelRow(this, top, wxGetTranslation("Apply"), kLoggerLineWidth);
    m_oApplyButton = buttons.ok;
    m_oCancelButton = buttons.cancel;

    SetSizer(top);
    top->SetSizeHints(this);
}

void CLoggerSettingsDlg::LoadFromConnection()
{
    for (LogKind kind : kLogKinds) {
        const std::string path = ShownLogPath(m_rConnection, kind);
        ShowPath(kind, path);
        m_aLogBoxes[LogIndex(kind)]->SetValue(!path.empty());
    }
}

void CLoggerSettingsDlg::ShowPath(LogKind kind, const std::string& path)
{
    m_aShownPaths[LogIndex(kind)] = path;
    m_aPathTexts[LogIndex(kind)]->ChangeValue(ToDisplayText(path));
}

void CLoggerSettingsDlg::OnLogChecked(LogKind kind)
{
    wxCheckBox* box = m_aLogBoxes[LogIndex(kind)];
    const std::string message = ApplyLogCheck(m_rConnection, kind, box->IsChecked(), m_aShownPaths[LogIndex(kind)]);
    if (message.empty())
        return;
    TheContext().ShowError(this, wxGetTranslation(message));
    box->SetValue(false);
}

void CLoggerSettingsDlg::OnBrowse(LogKind kind)
{
    const std::string path = m_fnChoosePath(this, LogBrowseChoiceOf(kind, m_rConnection.GetCaption()));
    if (path.empty())
        return;
    if (!TakeChosenLogPath(m_rConnection, kind, path)) {
        TheContext().ShowError(this, ToDisplayText(RefusedLogPathMessage(path)));
        return;
    }
    ShowPath(kind, path);
    m_aLogBoxes[LogIndex(kind)]->SetValue(true);
}

void CLoggerSettingsDlg::OnApply(wxCommandEvent& /*event*/)
{
    if (!AnyLogOn(m_rConnection)) {
        TheContext().ShowError(this, wxGetTranslation(kNoLoggingOptionMessage));
        return;
    }
    SetReturnCode(wxID_OK);
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}
