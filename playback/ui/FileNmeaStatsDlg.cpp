/*
 * Builds the dialog: a header with the file's name, then a two-column grid that pairs each
 * kFileStatsLabels entry with its count from FileStatsValues, a line and an "Ok" button. Each
 * value label is kept in m_aValues at its row's index.
 */
#include "FileNmeaStatsDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "ToolDialogParts.h"
#include "ui/DisplayText.h"

std::array<std::uint64_t, 9> FileStatsValues(const FileNmeaCounters& c)
{
    // This order must match kFileStatsLabels row for row, since the constructor pairs the two
    // arrays by index.
    return {c.total, c.rmc, c.hdt, c.gll, c.gga, c.vtg, c.zda, c.gsv, c.gsa};
}

CFileNmeaStatsDlg::CFileNmeaStatsDlg(wxWindow* parent, const FileNmeaCounters& counters,
                                     const std::string& fileName)
    : CQuarnDialog(parent, wxID_ANY, "File NMEA Statistics", wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_sFileName(fileName)
{
    BindCloseSkip(*this);
    Bind(wxEVT_BUTTON, &CFileNmeaStatsDlg::OnOk, this, wxID_OK);

    auto* column = new wxBoxSizer(wxVERTICAL);
    AddDialogHeader(this, column, ID_HEADER_BITMAP, "file_nmea_stat_32x32", {ToDisplayText(fileName)}, 280);

    // Two columns (label, value), with 4 pixels between rows and 20 between columns.
    auto* grid = new wxFlexGridSizer(2, 4, 20);
    const wxFont font = DialogLabelFont();
    const auto values = FileStatsValues(counters);
    for (std::size_t row = 0; row < values.size(); ++row) {
        auto* label = new wxStaticText(this, ID_STATIC_LABEL, kFileStatsLabels[row]);
        label->SetFont(font);
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        // The cast makes the argument match "%llu" whatever type std::uint64_t is on the platform.
        auto* value = new wxStaticText(this, ID_STATIC_LABEL, wxString::Format("%llu",
                                       static_cast<unsigned long long>(values[row])));
        value->SetFont(font);
        value->SetForegroundColour(TheContext().GetUiColour());
        grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        m_aValues[row] = value;
    }
    column->Add(grid, 0, wxALL, 10);
    AddDialogLine(this, column, 280);

    auto* ok = new wxButton(this, wxID_OK, "Ok");
    ok->SetDefault();
    column->Add(ok, 0, wxALL | wxALIGN_RIGHT, 5);
    // The dialog takes the column's size, so its size follows the longest label.
    SetSizerAndFit(column);
}

void CFileNmeaStatsDlg::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}
