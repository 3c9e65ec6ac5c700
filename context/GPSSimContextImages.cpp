// The context's bitmaps from the embedded image set. Kept apart from the
// rest of the context so that only programs that load the images link the
// image set.

#include "GPSSimContext.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "ImageResources.h"

bool RegisterImageSet()
{
    static const bool registered = RegisterImageHandlers();
    return registered;
}

void CGPSSimContext::LoadImages()
{
    // The toolkit's image handlers are added once; a second time only
    // duplicates them.
    static const bool handlersAdded = (wxInitAllImageHandlers(), true);
    (void)handlersAdded;
    for (const std::string& name : ContextImageNames()) {
        const wxString resource = wxString::FromUTF8((kImageResourcePrefix + name).c_str());
        m_aBitmaps[name] = wxBitmap(wxXmlResource::Get()->LoadBitmap(resource));
    }
}
