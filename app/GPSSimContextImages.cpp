// The context's bitmaps from the embedded image set. Kept apart from the
// rest of the context so that only programs that load the images link the
// image set.

#include "GPSSimContext.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "ImageResources.h"

void CGPSSimContext::LoadImages()
{
    wxInitAllImageHandlers();
    for (const std::string& name : ContextImageNames()) {
        const wxString resource = wxString::FromUTF8((kImageResourcePrefix + name).c_str());
        m_aBitmaps[name] = wxBitmap(wxXmlResource::Get()->LoadBitmap(resource));
    }
}
