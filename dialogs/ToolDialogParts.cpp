#include "ToolDialogParts.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"

namespace {

constexpr int kHeaderBorder = 5;
constexpr int kPictureSize = 32;

} // namespace

wxFont DialogLabelFont(bool bold)
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
}

void AddDialogHeader(wxWindow* dialog, wxSizer* sizer, int pictureId, const char* imageName,
                     std::initializer_list<wxString> titles, int lineWidth)
{
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap& picture = TheContext().GetBitmap(imageName);
    // Without its picture the row keeps its height.
    header->Add(new wxStaticBitmap(dialog, pictureId, picture, wxDefaultPosition,
                                   picture.IsOk() ? wxDefaultSize : wxSize(kPictureSize, kPictureSize)),
                0, wxALL | wxALIGN_CENTER_VERTICAL, kHeaderBorder);
    for (const wxString& text : titles) {
        // Shown as it stands: a caption may hold "&".
        auto* title = new wxStaticText(dialog, ID_STATIC_LABEL, wxEmptyString);
        title->SetLabelText(text);
        title->SetFont(DialogLabelFont(true));
        header->Add(title, 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTER_VERTICAL, kHeaderBorder);
    }
    sizer->Add(header, 0, wxALL, kHeaderBorder);
    AddDialogLine(dialog, sizer, lineWidth);
}

void AddDialogLine(wxWindow* dialog, wxSizer* sizer, int width)
{
    sizer->Add(new wxStaticLine(dialog, ID_STATIC_LINE, wxDefaultPosition, wxSize(width, -1), wxLI_HORIZONTAL), 0,
               wxEXPAND | wxALL, kHeaderBorder);
}

DialogButtons AddOkCancelRow(wxWindow* dialog, wxSizer* sizer, const wxString& okLabel, int lineWidth)
{
    AddDialogLine(dialog, sizer, lineWidth);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    DialogButtons buttons;
    buttons.ok = new wxButton(dialog, wxID_OK, okLabel);
    buttons.ok->SetDefault();
    buttons.cancel = new wxButton(dialog, wxID_CANCEL, wxGetTranslation("Cancel"));
    row->Add(buttons.ok, 0, wxALL, kHeaderBorder);
    row->Add(buttons.cancel, 0, wxALL, kHeaderBorder);
    sizer->Add(row, 0, wxALIGN_RIGHT | wxALL, kHeaderBorder);
    return buttons;
}

std::string ControlTextBytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}
