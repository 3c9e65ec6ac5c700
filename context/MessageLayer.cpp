/*
 * Shows message boxes modally on the GUI thread and hands calls from other threads over to it, or
 * to standard error when there is no application object.
 */
#include "MessageLayer.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
{
    if (!wxIsMainThread()) {
        // Deep copies: the posted call owns its texts.
        const wxString ownText(text.wc_str());
        const wxString ownCaption(caption.wc_str());
        // Without an application object nothing can be posted, so the box becomes a "caption:
        // text" line on standard error.
        if (wxTheApp)
            wxTheApp->CallAfter([ownText, ownCaption, style] { ShowMessageBox(nullptr, ownText, ownCaption, style); });
        else
            std::fprintf(stderr, "%s: %s\n", ownCaption.utf8_str().data(), ownText.utf8_str().data());
        return wxID_NONE;
    }
    wxMessageDialog dialog(parent, text, caption, style);
    if (style & wxCENTRE)
        dialog.Centre(wxBOTH);
    return dialog.ShowModal();
}
