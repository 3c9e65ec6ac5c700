/*
 * Builds the dialog that reports the result of an update check. UpdateMessageFor picks the message
 * text, and the constructor lays out the program picture, that message, a row with a link, and an
 * OK button. The same test, whether the version text is empty, chooses both the wording and the
 * link: the product page, labelled with its address, or the contact page, labelled "here". OK ends
 * a modal run with wxID_OK, and the title-bar close ends one with wxID_CANCEL.
 */
#include "CheckUpdateDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "GPSSimContext.h"
#include "LinkLabel.h"
#include "UpdateCheck.h"

wxString UpdateMessageFor(const wxString& versionText, const wxString& failureDetail)
{
    // The failure detail is appended only when no version is known; with a version text it is
    // ignored, and an empty detail adds nothing.
    if (versionText.empty())
        return "There is no update available for Quarn GPS Simulator." + failureDetail;
    return wxString::Format("A new version of Quarn GPS Simulator (%s) is available with new features.",
                            versionText);
}

CCheckUpdateDlg::CCheckUpdateDlg(wxWindow* parent, const wxString& versionText, const wxString& failureDetail)
    : wxDialog(parent, wxID_ANY, "Check for updates", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_sVersionText(versionText)
{
    const CGPSSimContext& context = TheContext();
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, context.GetBitmap("gpssim_32x32")), 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(5);
    m_pMessage = new wxStaticText(this, wxID_ANY, UpdateMessageFor(m_sVersionText, failureDetail));
    column->Add(m_pMessage, 0, wxALL, 5);

    auto* links = new wxBoxSizer(wxHORIZONTAL);
    // A non-empty version text means a newer version is known.
    const bool newer = !m_sVersionText.empty();
    links->Add(new wxStaticText(this, wxID_ANY,
                                newer ? "Please download and install it from"
                                      : "For any help or feature enhancements, please click"),
               0, wxTOP | wxBOTTOM | wxLEFT, 5);
    // The two cases differ in their ids as well as their labels. ProductPageUrl yields UTF-8
    // bytes, which FromUTF8 turns into the label.
    m_pLink = new CLinkLabel(this, newer ? ID_LINK_WEB_PAGE : ID_LINK_CONTACT_PAGE, wxDefaultPosition,
                             wxDefaultSize, newer ? wxString::FromUTF8(ProductPageUrl()) : wxString("here"));
    m_pLink->SetForegroundColour(context.GetUiColour());
    links->Add(m_pLink, 0, wxTOP | wxBOTTOM | wxLEFT, 5);
    // The closing full stop is a separate text after the link, so it is not part of the clickable
    // label.
    links->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxTOP | wxBOTTOM | wxRIGHT, 5);
    column->Add(links, 0, wxALL, 0);
    // A 20 by 10 spacer below the link row.
    column->Add(20, 10);
    row->Add(column, 1, wxALL, 5);
    main->Add(row, 1, wxALL, 5);

    auto* ok = new wxButton(this, wxID_OK, "OK");
    main->Add(ok, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizerAndFit(main);
    // As the default button, OK is the one Enter presses.
    ok->SetDefault();
    ok->SetFocus();

    Bind(wxEVT_BUTTON, &CCheckUpdateDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, &CCheckUpdateDlg::OnCloseWindow, this);
}

void CCheckUpdateDlg::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void CCheckUpdateDlg::OnCloseWindow(wxCloseEvent& event)
{
    // EndModal is only valid during ShowModal. Outside a modal run, skipping the event leaves the
    // close to the default handling.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}
